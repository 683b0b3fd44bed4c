// The command line of a run, read into what the run is to do:
//   fdpreserve [OPTION]... [--] INPUT REPORT
//   fdpreserve --check [OPTION]... [--] FILE...
// Arguments are read from left to right. Every argument before "--" that
// starts with "-" and is not "-" itself is an option, wherever it stands;
// the others, and every argument after "--", are names. Without --check the
// first two names are INPUT and REPORT and the later ones are ignored (the
// run names each in a warning); with --check every name is a FILE.
#ifndef FDPRESERVE_ARGUMENTS_H
#define FDPRESERVE_ARGUMENTS_H

#include <string>
#include <vector>

// The first line of --help and the tail of the message for too few
// arguments.
extern const char* const usageLine;  // "usage: fdpreserve [OPTION]... [--] INPUT REPORT"
// The same for --check.
extern const char* const checkUsageLine;  // "usage: fdpreserve --check [OPTION]... [--] FILE..."

struct arguments {
  enum class action {
    check,    // read input, write report (or, with files, check each file)
    help,     // print the usage and the help text
    version,  // print the version
    misuse,   // print misuse and a hint on standard error, exit status 2
  };
  // What is printed on standard output once the report is written.
  enum class explanation {
    none,   // nothing
    plain,  // --explain: the lost dependencies and the notes
    all,    // --explain=all: also how each kept dependency follows
  };

  action what = action::check;
  explanation explain = explanation::none;
  bool checkOnly = false;            // --check: no report, a summary line per file
  bool quiet = false;                // --quiet: no warnings
  std::string input, report;         // as given; set only for check without checkOnly
  std::vector<std::string> ignored;  // the names after REPORT
  std::vector<std::string> files;    // with checkOnly: the FILEs, at least one
  std::string misuse;                // the message after "fdpreserve: "; set only for misuse
};

// The arguments of argv[1] to argv[argc - 1]. --help, -h and --version
// among the options win over everything else, the first of them over the
// others. Otherwise the first unknown option is the misuse, then too few
// names, then --explain with the report on standard output. A later
// --explain or --explain=all replaces an earlier one.
arguments parseArguments(int argc, const char* const* argv);

#endif  // FDPRESERVE_ARGUMENTS_H
