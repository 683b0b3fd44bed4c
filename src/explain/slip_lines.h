// The lines of an input text that may hold a slip that warns (or any note
// but on names in no schema), found 64
// bytes at a time from masks of a few bytes, and the counts of its schemas
// and dependencies. A line that is not among them gets no warning (the
// notes in their warnings form write nothing on it), so only these few
// lines need the exact notes; some of them may have none.
#ifndef FDPRESERVE_SLIP_LINES_H
#define FDPRESERVE_SLIP_LINES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/compiled.h"
#include "text/slip_masks.h"

struct slipLines {
  struct line {
    std::size_t number;      // counted from 1
    std::size_t begin, end;  // in the text, without the LF or the CR of a CR LF pair
  };
  std::vector<line> lines;  // in text order
  std::size_t schemas = 0, dependencies = 0;
};

// Flags a line that holds an odd byte, a CR that ends no line, a '-'
// before a blank, a second "->", or (on a schema or a dependency) a name
// with nothing but blanks in it; for every note (notes), also a name with
// a blank inside and an ignored line that is not empty. body is the text
// without its byte-order mark.
slipLines findSlipLines(std::string_view body, bool notes = false);

// The lines of body that hold the places of flagged (textSlips of the
// compile, in any order, with repeats), with the counts of schemas and
// dependencies given.
slipLines slipLinesAt(std::string_view body, std::vector<slipPlace> flagged, std::size_t schemas,
                      std::size_t dependencies);

// The compiled form of text (compiled.h) with its places, and in flagged
// the lines of its body that may hold a note (every line that
// findSlipLines(body, true) flags, and perhaps others): those that the
// compile flags, or, when some name holds a blank inside (which the
// compile does not look for), those of a scan of their own.
compiled compileNoting(std::string_view text, textPlaces& places, slipLines& flagged);

#endif  // FDPRESERVE_SLIP_LINES_H
