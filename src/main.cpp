// fdpreserve INPUT REPORT: decides whether the decomposition listed in INPUT
// preserves the functional dependencies listed there and writes REPORT.
// Silent on success, with exit status 0 for both verdicts; a failure is one
// line on standard error and status 1, misuse status 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "compiled.h"
#include "failure.h"
#include "input_text.h"
#include "names.h"
#include "preservation.h"
#include "report.h"

namespace {

constexpr const char* usage = "usage: fdpreserve INPUT REPORT";

int fail(const char* what) {
  std::fprintf(stderr, "fdpreserve: %s\n", what);
  return 1;
}

// Builds no string, so that it works when memory has run out.
int failChecking(const char* why) {
  std::fprintf(stderr, "fdpreserve: cannot check '%s': %s\n", input.c_str(),
               why);
  return 1;
}

// Text on standard output counts only once it is written out: a full disk
// is a failure like any other.
int flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return fail(("cannot write standard output: " +
               std::string(std::strerror(errno != 0 ? errno : EIO)))
                  .c_str());
}

int run(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
      std::printf(
          "%s\n"
          "Decides whether the decomposition listed in INPUT preserves the\n"
          "functional dependencies listed there, and writes REPORT: a copy\n"
          "of INPUT, an empty line and the verdict in Windows-1250.\n",
          usage);
      return flushed();
    }
    if (option == "--version") {
      std::printf("fdpreserve %s\n", FDPRESERVE_VERSION);
      return flushed();
    }
  }
  if (argc < 3) {
    std::fprintf(stderr, "fdpreserve: too few arguments: %s\n", usage);
    return 2;
  }
  input = argv[1];
  output = argv[2];

  const std::string text = readInput();
  // retain(CreateDecomposition(text), CreateDepset(text)) in one pass from
  // the text to ids, with no string per name.
  const bool verdict = preserves(compileText(text), tuning{});
  write(verdict, std::string_view(text));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const failure& f) {
    return fail(f.what());
  } catch (const std::bad_alloc&) {
    return failChecking("out of memory");
  } catch (const std::exception& e) {
    return failChecking(e.what());
  } catch (...) {
    return failChecking("unexpected error");
  }
}
