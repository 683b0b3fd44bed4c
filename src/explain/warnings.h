// The warnings of a run: the notes of the explanation (line_notes.h) on the
// slips that are almost never meant, each a line "NAME:LINE: warning: ..."
// with the note's text, in the order of the lines. They need only the text
// and never change the report, the verdict or the exit status; a clean
// input has none.
#ifndef FDPRESERVE_WARNINGS_H
#define FDPRESERVE_WARNINGS_H

#include <string>
#include <string_view>

#include "explain/slip_lines.h"

// The warnings on the input text named name (the input as given), each line
// ending with a newline; empty when there is none.
std::string warningsText(std::string_view text, std::string_view name);
// The same from the lines that may warn (found: every line that warns and
// perhaps others, with the counts of schemas and dependencies), such as
// those the compile found (slipLinesAt).
std::string warningsOnLines(std::string_view text, std::string_view name, const slipLines& found);
// The same text handed to write(piece, context) in pieces, in order, as it
// is made.
void writeWarningsOnLines(std::string_view text, std::string_view name, const slipLines& found,
                          void (*write)(std::string_view piece, void* context), void* context);
// The same where found indexes body, a text without a byte-order mark
// (such as the flagged lines alone, one after another).
void writeWarningsOnBody(std::string_view body, std::string_view name, const slipLines& found,
                         void (*write)(std::string_view piece, void* context), void* context);

#endif  // FDPRESERVE_WARNINGS_H
