/*
 * Hands the warning writers one sink, toStandardError, which receives the text in pieces; warnings
 * on ignored arguments bypass it and are printed directly.
 */
#include "cli/warning_output.h"

#include <cstdio>
#include <utility>

#include "explain/input_quotes.h"
#include "explain/slip_lines.h"
#include "explain/warnings.h"
#include "text/input_format.h"

namespace {

// The unnamed pointer is the context, nullptr in each call here. A piece goes out by its length,
// since a string_view need not end in a null.
void toStandardError(std::string_view piece, void*) {
  std::fwrite(piece.data(), 1, piece.size(), stderr);
}

}  // namespace

void printWarnings(std::string_view text, const std::string& name, const compiled& lists,
                   std::vector<slipPlace> slips) {
  // The counts come from lists, where each dependency has one left side.
  const slipLines found = slipLinesAt(withoutByteOrderMark(text), std::move(slips),
                                      lists.schemas.size(), lists.lefts.size());
  writeWarningsOnLines(text, name, found, toStandardError, nullptr);
}

void printWarnings(const explained& why) { why.writeWarnings(toStandardError, nullptr); }

void printWarnings(const inputQuotes& quoted, const std::string& name) {
  writeWarningsOnBody(quoted.lineTexts(), name, quoted.flagged(), toStandardError, nullptr);
}

void printIgnoredArguments(const std::vector<std::string>& ignored) {
  for (const std::string& arg : ignored)
    std::fprintf(stderr, "fdpreserve: warning: ignoring argument '%s' after REPORT\n", arg.c_str());
}
