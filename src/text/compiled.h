// The decomposition and the dependency set in the compact form that the
// preservation test works on: every attribute name interned to a dense id
// 0 .. names - 1, every attribute set a sorted array of distinct ids, and
// the index from an attribute to the schemas that hold it (the one to the
// dependencies waiting on it, invert(lefts, names), is made by whoever runs
// closures, when it is needed). Built once per test; nothing refers back
// to the strings.
#ifndef FDPRESERVE_COMPILED_H
#define FDPRESERVE_COMPILED_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.h"
#include "text/text_places.h"

struct compiled {
  int names = 0;
  idLists schemas;                 // sorted distinct ids of each schema
  idLists lefts;                   // sorted distinct ids of each dependency's left side
  idLists rights;                  // sorted distinct ids of each dependency's right side
  idLists schemasOf;               // for each id, the schemas that hold it, ascending
  std::vector<int> unconditional;  // dependencies with an empty left side
};

// For builders of a compiled form: closes the list of lists that is being
// appended to from item first on, its ids sorted and distinct.
void closeSorted(idLists& lists, std::size_t first);
// For builders of a compiled form: sets names and makes the indexes, once
// every list is in.
void finishCompiled(compiled& c, int names);

// A place in the text (without its byte-order mark) that may make its line
// warn: a byte that is a slip on its own (slip_masks.h), a second "->" or
// an empty name; line counted from 1.
struct slipPlace {
  std::size_t line, at;
};

// The compiled form of the decomposition and the dependencies of an input
// text, in one pass over it, with no string made: the same verdict as
// compile(CreateDecomposition(text), CreateDepset(text)) of the string
// interface. Lines that repeat
// one before are compiled again, which changes no verdict. Ids follow the
// order in which the names first appear in the text, and schemas and
// dependencies the order of their lines. When places is given, it is
// filled in as well.
compiled compileText(std::string_view text, textPlaces* places = nullptr);
// The same, in the same one pass, with the places that may make a line
// warn (every line that warns has one) appended to slips, in no set order.
compiled compileText(std::string_view text, std::vector<slipPlace>& slips);
// The same with places filled in, and with a place on every ignored line
// that is not empty too (such a line may hold a note).
compiled compileText(std::string_view text, textPlaces& places, std::vector<slipPlace>& slips);

#endif  // FDPRESERVE_COMPILED_H
