// The block scanner of an input text: finds its line ends, commas and
// arrows 64 bytes at a time and hands the names of each line to a reader,
// under the rules of input_format.h (lines, CR LF, kinds, the first "->"),
// in one pass and in text order.
#ifndef FDPRESERVE_SCAN_TEXT_H
#define FDPRESERVE_SCAN_TEXT_H

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/intrinsics.h"

// Calls, for each line of text in order (text without its byte-order
// mark):
//  - on a schema: r.name(first, last) for each of its names, then
//    r.schemaEnd();
//  - on a dependency: r.name for each name of the left side, r.arrow(),
//    r.name for each name of the right side, then r.dependencyEnd();
//  - on any other line: r.ignoredEnd() alone.
// [first, last) is a name as it stands, not yet trimmed. A line's kind is
// known only once a comma or an arrow is seen, but a name before one of
// them is never on an ignored line, so every name is handed over as soon
// as it ends.
template <typename Reader>
void scanText(std::string_view text, Reader& r) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* piece = begin;  // where the name being read starts
  bool comma = false, arrow = false;
  const auto lineEnd = [&](const char* last) {
    if (arrow) {
      r.name(piece, last);
      r.dependencyEnd();
    } else if (comma) {
      r.name(piece, last);
      r.schemaEnd();
    } else {
      r.ignoredEnd();
    }
    comma = arrow = false;
  };
  // p is a ',', '\n' or '>' of the text.
  const auto at = [&](const char* p) {
    if (*p == ',') {
      r.name(piece, p);
      comma = true;
      piece = p + 1;
    } else if (*p == '\n') {
      // Without the CR of a CR LF pair (a CR right after a comma or an
      // arrow is p - 1 == piece, still stripped; a line that is a lone LF
      // has p == piece).
      lineEnd(p > piece && p[-1] == '\r' ? p - 1 : p);
      piece = p + 1;
    } else if (!arrow && p > piece && p[-1] == '-') {
      r.name(piece, p - 1);
      r.arrow();
      arrow = true;
      piece = p + 1;
    }
  };
  const char* block = begin;
  for (; end - block >= 64; block += 64) {
    const byteMasks m = findBytes64(block, '\n', ',', '>');
    for (std::uint64_t bits = m.first | m.second | m.third; bits != 0; bits &= bits - 1)
      at(block + lowestSetBit(bits));
  }
  if (block != end) {
    // The last bytes, in a block padded with zeros, which match none of
    // the three.
    char last[64] = {};
    std::memcpy(last, block, static_cast<std::size_t>(end - block));
    const byteMasks m = findBytes64(last, '\n', ',', '>');
    for (std::uint64_t bits = m.first | m.second | m.third; bits != 0; bits &= bits - 1)
      at(block + lowestSetBit(bits));
  }
  // A last line without its LF keeps a CR at its end.
  if (begin != end && end[-1] != '\n') lineEnd(end);
}

#endif  // FDPRESERVE_SCAN_TEXT_H
