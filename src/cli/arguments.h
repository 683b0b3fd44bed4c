// The command line of a run, read into what the run is to do:
//   fdpreserve [OPTION]... [--] INPUT REPORT
// Arguments are read from left to right. "--" ends the options; after it,
// and for any argument that does not start with "-" or is "-" itself, an
// argument is a file name. Once INPUT and REPORT are known every later
// argument is ignored, whatever it looks like. Before that, options and
// file names may come in any order.
#ifndef FDPRESERVE_ARGUMENTS_H
#define FDPRESERVE_ARGUMENTS_H

#include <string>

// The first line of --help and the tail of the message for too few
// arguments.
extern const char* const usageLine;  // "usage: fdpreserve [OPTION]... [--] INPUT REPORT"

struct arguments {
  enum class action {
    check,    // read input, write report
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
  std::string input, report;  // as given; set only for check
  std::string misuse;         // the message after "fdpreserve: "; set only for misuse
};

// The arguments of argv[1] to argv[argc - 1]. --help, -h and --version
// among the options win over everything else, the first of them over the
// others. Otherwise the first unknown option is the misuse, then too few
// file names, then --explain with the report on standard output. A later
// --explain or --explain=all replaces an earlier one.
arguments parseArguments(int argc, const char* const* argv);

#endif  // FDPRESERVE_ARGUMENTS_H
