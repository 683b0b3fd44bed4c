#include "cli/warning_output.h"

#include <cstdio>
#include <utility>

#include "explain/slip_lines.h"
#include "explain/warnings.h"
#include "text/input_format.h"

void printWarnings(std::string_view text, const std::string& name) {
  const std::string lines = warningsText(text, name);
  std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void printWarnings(std::string_view text, const std::string& name, const compiled& lists,
                   std::vector<slipPlace> slips) {
  const slipLines found = slipLinesAt(withoutByteOrderMark(text), std::move(slips),
                                      lists.schemas.size(), lists.lefts.size());
  writeWarningsOnLines(
      text, name, found,
      [](std::string_view piece, void*) { std::fwrite(piece.data(), 1, piece.size(), stderr); },
      nullptr);
}

void printIgnoredArguments(const std::vector<std::string>& ignored) {
  for (const std::string& arg : ignored)
    std::fprintf(stderr, "fdpreserve: warning: ignoring argument '%s' after REPORT\n", arg.c_str());
}
