// fdpreserve [OPTION]... [--] INPUT REPORT: decides whether the
// decomposition listed in INPUT preserves the functional dependencies listed
// there and writes REPORT. Prints only the warnings on slips in INPUT on
// success unless --explain asks for the explanation, with exit status 0 for
// both verdicts; a failure is one line on standard error and status 1,
// misuse two lines and status 2. With --check, a summary line for each FILE
// and no report (check_files.h).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/allocation.h"
#include "base/heap_room.h"
#include "cli/arguments.h"
#include "cli/check_files.h"
#include "cli/failure.h"
#include "cli/file_names.h"
#include "cli/files.h"
#include "cli/input_text.h"
#include "cli/report.h"
#include "cli/standard_input.h"
#include "cli/warning_output.h"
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
    "INPUT, an empty line and the verdict line in Windows-1250. With\n"
    "--check, writes no report and prints one line for each FILE instead.\n"
    "\n"
    "Input: a text file of lines (LF or CR LF ends), each classified as\n"
    "  A, B, C     a schema: a line with a comma and no \"->\"\n"
    "  A, B -> C   a dependency: the names before the first \"->\" are\n"
    "              the left side, those after it the right side\n"
    "  other       ignored, but copied into the report\n"
    "Names are separated by commas, with the spaces around them removed.\n"
    "There are no comments: a line \"# A, B\" is a schema.\n"
    "\n"
    "Verdict (shown here without accents):\n"
    "  fuggosegorzo      dependency-preserving: every dependency follows\n"
    "                    from those that hold within single schemas\n"
    "  nem fuggosegorzo  not dependency-preserving: some dependency is lost\n"
    "\n"
    "INPUT \"-\" reads standard input, REPORT \"-\" writes the report to\n"
    "standard output; \"./-\" names a file called \"-\".\n"
    "\n"
    "Options (anywhere before \"--\"):\n"
    "  -c, --check    write no report: for each FILE print its summary line,\n"
    "                   FILE: preserved (M dependencies)\n"
    "                   FILE: not preserved (K of M dependencies lost)\n"
    "                 (\"dependency\" for M = 1); \"-\" is standard input\n"
    "  --explain      once REPORT is written (with --check: for each FILE),\n"
    "                 print on standard output why the verdict is what it\n"
    "                 is, then the summary line\n"
    "  --explain=all  the same, with a line for each preserved dependency\n"
    "  -q, --quiet    print no warnings\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "  --             end the options: the arguments after it are names\n"
    "Arguments after REPORT are ignored, each with a warning.\n"
    "\n"
    "Explanation, one line each, NAME the input as given, LINE from 1:\n"
    "  NAME:LINE: lost: X -> Y       X -> Y is not preserved; then\n"
    "  NAME:LINE: reached: N, ...    the names that the schemas determine\n"
    "                                from X, and\n"
    "  NAME:LINE: missing: N, ...    the names of Y outside them\n"
    "  NAME:LINE: kept: X -> Y: ...  --explain=all: \"trivial\", \"inside\n"
    "                                schema at line K\", or the steps\n"
    "                                \"+N, ... (line K); ...\": the names that\n"
    "                                the schema at line K adds, in turn\n"
    "  NAME:LINE: note: ...          text that is probably a slip\n"
    "Names that hold a blank, a quote or other such bytes are quoted: 'A B'.\n"
    "\n"
    "Warnings, on standard error unless --quiet, never change the report\n"
    "or the exit status; each is \"NAME:LINE: warning: \" and the text of a\n"
    "note: an ignored line that looks like a dependency, a schema line that\n"
    "starts with '#' or holds a bracket or '=', a name that holds a tab, a\n"
    "control byte, a no-break space or a second arrow, an empty name, an\n"
    "input without schemas or without dependencies.\n"
    "\n"
    "Exit status: 0 when the report is written (for both verdicts), 1 when\n"
    "reading, checking or writing fails (one line on standard error), 2 for\n"
    "an unknown option, too few arguments or --explain with REPORT \"-\".\n"
    "With --check: 0 when every FILE is preserved, 1 when some FILE is not,\n"
    "2 when a FILE cannot be read (the others are still checked) or for a\n"
    "command line that cannot be used.\n";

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

// The room for the run's text, lists and tables on huge pages, where the
// input is a file of a size that gains by it (heap_room.h); else 0. The
// explanation's run takes it too: its pages are touched once each alike.
std::size_t runRoom(const std::string& name) {
  if (!largeBlocksAdvised || name == standardStream) return 0;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(pathOf(name), error);
  if (error || size > heapRoomLargestInput) return 0;
  return heapRoomFor(static_cast<std::size_t>(size));
}

int run(int argc, char** argv) {
  keepFreedMemory();
  const arguments args = parseArguments(argc, argv);
  switch (args.what) {
    case arguments::action::help:
      std::printf("%s\n   or: fdpreserve --check [OPTION]... [--] FILE...\n%s", usageLine,
                  helpText);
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
  if (args.checkOnly) return checkFiles(args);
  input = args.input;
  output = args.report;
  if (!args.quiet) printIgnoredArguments(args.ignored);
  // Standard input may be the report file itself, under another name.
  if (input == standardStream && output != standardStream && isStandardInput(output))
    return fail(("cannot write '" + output + "': it is the input file '-'").c_str());

  const heapRoom room(runRoom(input));
  std::string text = readInput(input);
  if (args.explain == arguments::explanation::none) {
    // retain(CreateDecomposition(text), CreateDepset(text)) in one pass
    // from the text to ids, with no string per name, which also finds the
    // lines that may warn.
    std::vector<slipPlace> slips;
    const compiled lists = args.quiet ? compileText(text) : compileText(text, slips);
    if (!args.quiet) printWarnings(text, input, lists, std::move(slips));
    pendingReport report(text, input, output);
    // Once its copy is in the report, the text is not read again: its
    // memory goes back before the analysis, whose indexes would otherwise
    // lie beside it and the compiled lists at the largest inputs.
    if (report.copied()) std::string().swap(text);
    report.finish(preserves(lists, tuning{}));
    return 0;
  }
  // The explanation examines every dependency and so gives the verdict
  // too; its compile finds the lines that may warn. As in the plain run,
  // the warnings come first, then the report is begun, and the text goes
  // once copied into it and read by the explanation, before the analysis.
  std::optional<pendingReport> report;
  const explained why(text, input, args.explain == arguments::explanation::all, tuning{},
                      [&](const inputQuotes& quoted) {
                        if (!args.quiet) printWarnings(quoted, input);
                        report.emplace(text, input, output);
                        if (report->copied()) std::string().swap(text);
                      });
  report->finish(why.preserved());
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
