// The decomposition and the dependency set in the compact form that the
// preservation test works on: every attribute name interned to a dense id
// 0 .. names - 1, every attribute set a sorted array of distinct ids, and
// the indexes from an attribute to the schemas and to the dependencies
// that hold it. Built once per test; nothing refers back to the strings.
#ifndef FDPRESERVE_COMPILED_H
#define FDPRESERVE_COMPILED_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dependancy.h"
#include "set.h"

// Lists of ids stored back to back: list i is items[start[i] .. start[i+1]).
struct idLists {
  std::vector<std::uint32_t> start{0};
  std::vector<int> items;

  std::size_t size() const { return start.size() - 1; }
  const int* begin(std::size_t i) const { return items.data() + start[i]; }
  const int* end(std::size_t i) const { return items.data() + start[i + 1]; }
  std::size_t length(std::size_t i) const { return start[i + 1] - start[i]; }
  // Closes the list being appended to.
  void close() { start.push_back(static_cast<std::uint32_t>(items.size())); }
};

// Spreads the bits of a key over the whole word, for hash tables over ids.
inline std::uint64_t mix(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

// A hash of the id list [first, last).
inline std::uint64_t hashIds(const int* first, const int* last) {
  std::uint64_t h = static_cast<std::uint64_t>(last - first);
  for (const int* a = first; a != last; ++a)
    h = mix(h * 0x9e3779b97f4a7c15ULL + static_cast<std::uint32_t>(*a));
  return h;
}

struct compiled {
  int names = 0;
  idLists schemas;                 // sorted distinct ids of each schema
  idLists lefts;                   // sorted distinct ids of each dependency's left side
  idLists rights;                  // sorted distinct ids of each dependency's right side
  idLists schemasOf;               // for each id, the schemas that hold it, ascending
  idLists waitingOn;               // for each id, the dependencies whose left side holds it
  std::vector<int> unconditional;  // dependencies with an empty left side
};

// The compiled form of D and F; it owns all its data.
compiled compile(const set<set<std::string>>& D, const set<dependancy>& F);

// The compiled form of the decomposition and the dependencies of an input
// text, in one pass over it, with no string made: the same verdict as
// compile(CreateDecomposition(text), CreateDepset(text)). Lines that repeat
// one before are compiled again, which changes no verdict.
compiled compileText(std::string_view text);

#endif  // FDPRESERVE_COMPILED_H
