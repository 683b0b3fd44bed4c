// The block scanner of an input text: finds its line ends, commas and
// arrows 64 bytes at a time and hands the names of each line to a reader,
// under the rules of input_format.h (lines, CR LF, kinds, the first "->"),
// in one pass and in text order, with the places that may warn if asked;
// and the counts of its lists, from the same blocks.
#ifndef FDPRESERVE_SCAN_TEXT_H
#define FDPRESERVE_SCAN_TEXT_H

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/intrinsics.h"
#include "text/slip_masks.h"

// Calls visit(block, masks) for each 64 bytes of text in order, where
// masks tells the '\n', ',' and '>' bytes of the block; the last bytes
// come in a block padded with zeros (which match none of the three), and
// block always points into text.
template <typename Visit>
void forEachBlock(std::string_view text, Visit visit) {
  const char* block = text.data();
  const char* const end = block + text.size();
  for (; end - block >= 64; block += 64) visit(block, findBytes64(block, '\n', ',', '>'));
  if (block == end) return;
  char last[64] = {};
  std::memcpy(last, block, static_cast<std::size_t>(end - block));
  visit(block, findBytes64(last, '\n', ',', '>'));
}

// Calls visit(bytes) for each 64 bytes of text in order, bytes pointing
// into text or, for the last bytes, to a copy padded with zeros.
template <typename Visit>
void forEachPaddedBlock(std::string_view text, Visit visit) {
  const char* block = text.data();
  const char* const end = block + text.size();
  for (; end - block >= 64; block += 64) visit(block);
  if (block == end) return;
  char last[64] = {};
  std::memcpy(last, block, static_cast<std::size_t>(end - block));
  visit(static_cast<const char*>(last));
}

// Calls visit(block, masks) for each 64 bytes of text in order, as
// forEachBlock does, with the masks of findScanMasks.
template <typename Visit>
void forEachScanBlock(std::string_view text, Visit visit) {
  const char* block = text.data();
  const char* const end = block + text.size();
  for (; end - block > 64; block += 64) visit(block, findScanMasks(block, ~std::uint64_t{0}));
  if (block == end) return;
  const auto n = static_cast<std::size_t>(end - block);
  char last[65] = {};  // and the '\0' after the text
  std::memcpy(last, block, n);
  visit(block, findScanMasks(last, n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1));
}

// Tells r the kind of the line that has ended; a new line begins.
template <typename Reader>
FDPRESERVE_ALWAYS_INLINE void ended(Reader& r, bool& comma, bool& arrow) {
  if (arrow)
    r.dependencyEnd();
  else if (comma)
    r.schemaEnd();
  else
    r.ignoredEnd();
  comma = arrow = false;
}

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
//
// When Reader::findsSlips, also calls r.slips(block, bits, lfs) before the
// names of a block whose bytes at bits flag their line on their own (lfs:
// the block's LFs), and r.secondArrow(p) at the '>' of a second "->" on a
// line. When Reader::findsNotes too, calls r.ignoredText(p) with p the
// last byte of each ignored line that is not empty.
template <typename Reader>
void scanText(std::string_view text, Reader& r) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* piece = begin;  // where the name being read starts
  bool comma = false, arrow = false;
  const auto visit = [&](const char* block, std::uint64_t events) {
    for (std::uint64_t bits = events; bits != 0; bits &= bits - 1) {
      const char* const p = block + lowestSetBit(bits);
      const char c = *p;
      // A '>' ends a name only as the line's first arrow.
      if (c == '>' && (arrow || p == piece || p[-1] != '-')) {
        if constexpr (Reader::findsSlips)
          if (arrow && p[-1] == '-') r.secondArrow(p);
        continue;
      }
      const bool lineEnd = c == '\n';
      // A name ends before the separator, before the arrow's '-', or
      // before the CR of a CR LF pair (a CR right after a comma or an
      // arrow is p - 1 == piece, still stripped; a lone LF has p ==
      // piece). The one name of a line with neither comma nor arrow is
      // not one.
      const char* const last = c == ',' ? p : !lineEnd || (p > piece && p[-1] == '\r') ? p - 1 : p;
      if (!lineEnd || comma || arrow) {
        r.name(piece, last);
      } else if constexpr (Reader::findsNotes) {
        if (p != piece) r.ignoredText(p - 1);
      }
      piece = p + 1;
      if (c == ',') {
        comma = true;
      } else if (!lineEnd) {
        r.arrow();
        arrow = true;
      } else {
        ended(r, comma, arrow);
      }
    }
  };
  if constexpr (Reader::findsSlips) {
    forEachScanBlock(text, [&](const char* block, const scanMasks& m) {
      if (m.slips != 0) r.slips(block, m.slips, m.lf);
      visit(block, m.lf | m.comma | m.gt);
    });
  } else {
    forEachBlock(text, [&](const char* block, const byteMasks& m) {
      visit(block, m.first | m.second | m.third);
    });
  }
  // A last line without its LF keeps a CR at its end.
  if (begin != end && end[-1] != '\n') {
    if (comma || arrow)
      r.name(piece, end);
    else if constexpr (Reader::findsNotes)
      r.ignoredText(end - 1);
    ended(r, comma, arrow);
  }
}

// The schemas and dependencies of a text and the names they list, repeats
// included: what scanText hands over, counted from the masks alone.
struct listCounts {
  std::size_t schemas = 0, dependencies = 0;
  std::size_t schemaNames = 0, leftNames = 0, rightNames = 0;
};

inline listCounts countLists(std::string_view text) {
  // Plain locals, so that the loop keeps them in registers.
  std::size_t schemas = 0, dependencies = 0, schemaNames = 0, leftNames = 0, rightNames = 0;
  const char* const begin = text.data();
  std::size_t commas = 0, before = 0;  // on the line, since its arrow if it has one
  bool arrow = false;
  const auto lineEnd = [&] {
    if (arrow) {
      ++dependencies;
      leftNames += before + 1;
      rightNames += commas + 1;
    } else if (commas != 0) {
      ++schemas;
      schemaNames += commas + 1;
    }
    commas = 0;
    arrow = false;
  };
  forEachBlock(text, [&](const char* block, const byteMasks& m) {
    std::uint64_t left = m.second;  // the commas not counted yet
    for (std::uint64_t bits = m.first | m.third; bits != 0; bits &= bits - 1) {
      const int i = lowestSetBit(bits);
      // The commas before the event, one at a time: a line has few.
      for (const std::uint64_t below = (std::uint64_t{1} << i) - 1; (left & below) != 0;
           left &= left - 1)
        ++commas;
      const char* const p = block + i;
      if (*p == '\n') {
        lineEnd();
      } else if (!arrow && p > begin && p[-1] == '-') {
        // (p - 1 is on the line: a line's first byte follows an LF.)
        arrow = true;
        before = commas;
        commas = 0;
      }
    }
    for (; left != 0; left &= left - 1) ++commas;
  });
  if (!text.empty() && text.back() != '\n') lineEnd();
  return {schemas, dependencies, schemaNames, leftNames, rightNames};
}

// Bounds of countLists's counts from the same blocks, in a few operations
// on each block's masks instead of a step for each event: the dependencies
// and the names of right sides exactly; every line that is no dependency
// counts as a schema, and every comma outside right sides as one of a
// schema and one of a left side. The compile reserves room from them, and
// a list that would pass its room still grows (the bounds are exact for the
// right sides whatever the input, and hold for the rest).
inline listCounts boundLists(std::string_view text) {
  std::size_t lines = 0, dependencies = 0, commas = 0, rightCommas = 0;
  // Carried from one block to the next: inside a right side (past its
  // line's first arrow), and a '-' as the block's last byte.
  bool inRight = false, dashBefore = false;
  forEachPaddedBlock(text, [&](const char* bytes) {
    const byteMasks m = findBytes64(bytes, '\n', ',', '>');
    const std::uint64_t lf = m.first, dash = findByte64(bytes, '-');
    const std::uint64_t arrows = m.third & (dash << 1 | std::uint64_t{dashBefore});
    // A right side carried in runs up to the block's first LF, and the
    // arrows within it are second arrows.
    const std::uint64_t carried = !inRight ? 0 : lf != 0 ? (lf & (0 - lf)) - 1 : ~std::uint64_t{0};
    const std::uint64_t first = arrows & ~carried;
    // From each first arrow up to its LF: LF - arrow sets the bits between
    // them, and wraps around to the block's end for an arrow whose LF is
    // in a later block; the LFs of lines without an arrow stay single
    // bits, taken out. A second arrow of a line only clears its own bit.
    const std::uint64_t right = ((lf - first) & ~lf) | carried;
    const std::uint64_t rightOrArrow = right | first;
    lines += static_cast<std::size_t>(bitCount(lf));
    dependencies +=
        static_cast<std::size_t>(bitCount(lf & (rightOrArrow << 1 | std::uint64_t{inRight})));
    commas += static_cast<std::size_t>(bitCount(m.second));
    rightCommas += static_cast<std::size_t>(bitCount(m.second & right));
    inRight = (rightOrArrow >> 63) != 0;
    dashBefore = (dash >> 63) != 0;
  });
  if (!text.empty() && text.back() != '\n') {
    ++lines;
    if (inRight) ++dependencies;
  }
  const std::size_t schemas = lines - dependencies, outside = commas - rightCommas;
  return {schemas, dependencies, outside + schemas, outside + dependencies,
          rightCommas + dependencies};
}

#endif  // FDPRESERVE_SCAN_TEXT_H
