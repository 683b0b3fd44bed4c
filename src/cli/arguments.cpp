/*
 * Turns argv into one arguments value in two stages: a loop sorts each argument into options and
 * names, then a chain of tests picks the outcome. Errors wait until the loop has ended, so a
 * --help that follows an unknown option still wins. Each error leaves through misuse(), which
 * starts from defaults, so no option read earlier goes with it.
 */
#include "cli/arguments.h"

#include <string>
#include <string_view>
#include <utility>

#include "cli/files.h"

const char* const usageLine = "usage: fdpreserve [OPTION]... [--] INPUT REPORT";
const char* const checkUsageLine = "usage: fdpreserve --check [OPTION]... [--] FILE...";

namespace {

arguments misuse(std::string message) {
  arguments parsed;
  parsed.what = arguments::action::misuse;
  parsed.misuse = std::move(message);
  return parsed;
}

}  // namespace

arguments parseArguments(int argc, const char* const* argv) {
  arguments parsed;
  bool helpOrVersion = false;
  bool optionsEnded = false;
  std::string unknown;  // the first unknown option, as given
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The test for an empty argument, which counts as a name, must come before arg[0] is read.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == standardStream) {
      names.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h" || arg == "--version") {
      if (!helpOrVersion)
        parsed.what = arg == "--version" ? arguments::action::version : arguments::action::help;
      helpOrVersion = true;
    } else if (arg == "--explain") {
      parsed.explain = arguments::explanation::plain;
    } else if (arg == "--explain=all") {
      parsed.explain = arguments::explanation::all;
    } else if (arg == "--check" || arg == "-c") {
      parsed.checkOnly = true;
    } else if (arg == "--quiet" || arg == "-q") {
      parsed.quiet = true;
    } else if (unknown.empty()) {
      unknown = arg;
    }
  }
  if (helpOrVersion) {
    // A fresh value carries only the action, so options such as --quiet leave no trace.
    arguments printing;
    printing.what = parsed.what;
    return printing;
  }
  if (!unknown.empty()) return misuse("unknown option '" + unknown + "'");
  if (parsed.checkOnly) {
    if (names.empty()) return misuse(std::string("too few arguments: ") + checkUsageLine);
    parsed.files = std::move(names);
    return parsed;
  }
  if (names.size() < 2) return misuse(std::string("too few arguments: ") + usageLine);
  parsed.input = names[0];
  parsed.report = names[1];
  // The names a, b, c, d leave c and d here; the size test above keeps begin() + 2 in range.
  parsed.ignored.assign(names.begin() + 2, names.end());
  if (parsed.explain != arguments::explanation::none && parsed.report == standardStream)
    return misuse("--explain needs a REPORT file other than '-'");
  return parsed;
}
