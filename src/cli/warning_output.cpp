#include "cli/warning_output.h"

#include <cstdio>

#include "explain/warnings.h"

void printWarnings(std::string_view text, const std::string& name) {
  const std::string lines = warningsText(text, name);
  std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void printIgnoredArguments(const std::vector<std::string>& ignored) {
  for (const std::string& arg : ignored)
    std::fprintf(stderr, "fdpreserve: warning: ignoring argument '%s' after REPORT\n", arg.c_str());
}
