// fdpreserve [OPTION]... [--] INPUT REPORT: decides whether the
// decomposition listed in INPUT preserves the functional dependencies listed
// there and writes REPORT. Silent on success unless --explain asks for the
// explanation, with exit status 0 for both verdicts; a failure is one line
// on standard error and status 1, misuse two lines and status 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/allocation.h"
#include "cli/arguments.h"
#include "cli/failure.h"
#include "cli/file_names.h"
#include "cli/files.h"
#include "cli/input_text.h"
#include "cli/report.h"
#include "engine/preservation.h"
#include "explain/explanation.h"
#include "text/compiled.h"

namespace {

// The rest of --help. ASCII only, so that it reads the same on any console;
// the verdicts are spelled without their accents.
constexpr const char* helpText =
    "\n"
    "Decides whether the decomposition listed in INPUT preserves the\n"
    "functional dependencies listed there, and writes REPORT: a copy of\n"
    "INPUT, an empty line and the verdict line in Windows-1250.\n"
    "\n"
    "Input: a text file of lines (LF or CR LF ends), each classified as\n"
    "  A, B, C     a schema: a line with a comma and no \"->\"\n"
    "  A, B -> C   a dependency: the names before the first \"->\" are\n"
    "              the left side, those after it the right side\n"
    "  other       ignored, but copied into the report\n"
    "Names are separated by commas, with the spaces around them removed.\n"
    "\n"
    "Verdict (shown here without accents):\n"
    "  fuggosegorzo      dependency-preserving: every dependency follows\n"
    "                    from those that hold within single schemas\n"
    "  nem fuggosegorzo  not dependency-preserving: some dependency is lost\n"
    "\n"
    "INPUT \"-\" reads standard input, REPORT \"-\" writes the report to\n"
    "standard output; \"./-\" names a file called \"-\".\n"
    "\n"
    "Options:\n"
    "  --explain      once REPORT is written, print on standard output why\n"
    "                 the verdict is what it is: the lost dependencies and\n"
    "                 notes on lines, then a summary line\n"
    "  --explain=all  the same, with a line for each preserved dependency\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "  --             end the options: the arguments after it are names\n"
    "Arguments after REPORT are ignored.\n"
    "\n"
    "Exit status: 0 when the report is written (for both verdicts), 1 when\n"
    "reading, checking or writing fails (one line on standard error), 2 for\n"
    "an unknown option, too few arguments or --explain with REPORT \"-\".\n";

int fail(const char* what) {
  std::fprintf(stderr, "fdpreserve: %s\n", what);
  return 1;
}

// Builds no string, so that it works when memory has run out.
int failChecking(const char* why) {
  std::fprintf(stderr, "fdpreserve: cannot check '%s': %s\n", input.c_str(), why);
  return 1;
}

// Text on standard output counts only once it is written out: a full disk
// is a failure like any other.
int flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return fail(
      ("cannot write standard output: " + std::string(std::strerror(errno != 0 ? errno : EIO)))
          .c_str());
}

int run(int argc, char** argv) {
  keepFreedMemory();
  const arguments args = parseArguments(argc, argv);
  switch (args.what) {
    case arguments::action::help:
      std::printf("%s\n%s", usageLine, helpText);
      return flushed();
    case arguments::action::version:
      std::printf("fdpreserve %s\n", FDPRESERVE_VERSION);
      return flushed();
    case arguments::action::misuse:
      std::fprintf(stderr, "fdpreserve: %s\nTry 'fdpreserve --help'.\n", args.misuse.c_str());
      return 2;
    case arguments::action::check:
      break;
  }
  input = args.input;
  output = args.report;

  const std::string text = readInput(input);
  if (args.explain == arguments::explanation::none) {
    // retain(CreateDecomposition(text), CreateDepset(text)) in one pass
    // from the text to ids, with no string per name.
    const bool verdict = preserves(compileText(text), tuning{});
    write(verdict, std::string_view(text), input, output);
    return 0;
  }
  // The explanation examines every dependency and so gives the verdict too.
  const explained why(text, input, args.explain == arguments::explanation::all, tuning{});
  write(why.preserved(), std::string_view(text), input, output);
  why.write([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  return flushed();
}

int runAndReport(int argc, char** argv) {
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

}  // namespace

#ifdef _WIN32
// Windows passes the arguments as UTF-16; the tool keeps its file names as
// UTF-8 and opens them by their UTF-16 names, whatever the code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  try {
    for (int i = 0; i < argc; ++i) args.push_back(toUtf8(argv[i]));
  } catch (const std::bad_alloc&) {
    std::fputs("fdpreserve: cannot read the arguments: out of memory\n", stderr);
    return 1;
  }
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return runAndReport(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return runAndReport(argc, argv); }
#endif
