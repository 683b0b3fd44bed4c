/*
 * Checks the files one after another and folds their results into one exit status. checkOne prints
 * what a text gives and returns 0 or 1, while checkFiles supplies the text and turns an exception
 * into a line on standard error and status 2, so the loop goes on. A last test of standard output
 * can still override the status.
 */
#include "cli/check_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/input_text.h"
#include "cli/warning_output.h"
#include "engine/tuning.h"
#include "explain/explanation.h"
#include "explain/summary.h"

namespace {

// The values rise with severity because std::max keeps the worst: results 0, 1, 0 give 1.
constexpr int allPreserved = 0, somethingLost = 1, trouble = 2;

// What the summary or the explanation of one file adds to the status.
int checkOne(const std::string& file, const std::string& text, const arguments& args) {
  const explained why(text, file, args.explain == arguments::explanation::all, tuning{});
  if (!args.quiet) printWarnings(why);
  if (args.explain == arguments::explanation::none) {
    const std::string summary = summaryOf(why);
    std::fwrite(summary.data(), 1, summary.size(), stdout);
  } else {
    why.write([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  }
  // Each file's lines out before the next one's warnings.
  std::fflush(stdout);
  return why.preserved() ? allPreserved : somethingLost;
}

}  // namespace

int checkFiles(const arguments& args) {
  int status = allPreserved;
  std::optional<std::string> standardInput;  // read at the first "-"
  for (const std::string& file : args.files) {
    try {
      if (file != standardStream) {
        status = std::max(status, checkOne(file, readInput(file), args));
        continue;
      }
      // The text is kept because a stream is used up by reading; if readInput throws, this stays
      // empty and a later "-" tries again.
      if (!standardInput) standardInput = readInput(file);
      status = std::max(status, checkOne(file, *standardInput, args));
    } catch (const failure& f) {
      std::fprintf(stderr, "fdpreserve: %s\n", f.what());
      status = trouble;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "fdpreserve: cannot check '%s': out of memory\n", file.c_str());
      status = trouble;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fdpreserve: cannot check '%s': %s\n", file.c_str(), e.what());
      status = trouble;
    }
  }
  // The error indicator also shows writes that failed in checkOne, whose results are not looked at
  // there.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "fdpreserve: cannot write standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return trouble;
  }
  return status;
}
