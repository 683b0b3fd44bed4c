// Repeated lines of the input found at once: for each schema or
// dependency, the first one equal to it, as written (a list of names in
// the same order; a dependency with both sides so).
#ifndef FDPRESERVE_FIRST_EQUAL_H
#define FDPRESERVE_FIRST_EQUAL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ids.h"
#include "text/compiled.h"

// Whether each line is the first of the lines equal to it, a bit each:
// what the explanation asks of the repeats of a dependency, in an eighth
// of a byte where the number of the first took four.
#ifdef __EMSCRIPTEN__
// The page's build, whose inputs are small and whose code is kept small,
// keeps the number of the first of each line's equals.
struct firstsOfEquals {
  std::vector<int> first;
  bool isFirst(std::size_t i) const { return first[i] == static_cast<int>(i); }
};
#else
class firstsOfEquals {
 public:
  explicit firstsOfEquals(std::size_t lines = 0) : bits((lines + 63) / 64, 0) {}
  bool isFirst(std::size_t i) const { return (bits[i / 64] >> (i % 64) & 1) != 0; }
  void setFirst(std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }

 private:
  std::vector<std::uint64_t> bits;
};
#endif

// For each list as written (listAsWritten() of asWritten and the compiled
// lists), the first list equal to it, name for name in order. hashes holds
// a hash of each list, the same for equal lists, with well-spread bits
// (textPlaces' hashes); it is consumed.
std::vector<int> firstEqual(const writtenLists& asWritten, const idLists& compiledLists,
                            std::vector<std::uint32_t> hashes);
// firstEqual's, where each list's line in lines becomes that of the first
// list equal to it (which comes no later).
void toFirstEqualLines(const writtenLists& asWritten, const idLists& compiledLists,
                       std::vector<std::uint32_t> hashes, lineNumbers& lines);
// For dependencies, both sides equal: which are the first of their equals.
firstsOfEquals firstEqualDependency(const textPlaces& places, const compiled& c,
                                    std::vector<std::uint32_t> hashes);

#endif  // FDPRESERVE_FIRST_EQUAL_H
