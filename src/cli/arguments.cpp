#include "cli/arguments.h"

#include <string>
#include <string_view>
#include <utility>

#include "cli/files.h"

const char* const usageLine = "usage: fdpreserve [OPTION]... [--] INPUT REPORT";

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
  int files = 0;
  for (int i = 1; i < argc && files < 2; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == standardStream) {
      (files++ == 0 ? parsed.input : parsed.report) = arg;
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
    } else if (unknown.empty()) {
      unknown = arg;
    }
  }
  if (helpOrVersion) {
    arguments printing;
    printing.what = parsed.what;
    return printing;
  }
  if (!unknown.empty()) return misuse("unknown option '" + unknown + "'");
  if (files < 2) return misuse(std::string("too few arguments: ") + usageLine);
  if (parsed.explain != arguments::explanation::none && parsed.report == standardStream)
    return misuse("--explain needs a REPORT file other than '-'");
  return parsed;
}
