// Repeated lines of the input found at once: for each schema or
// dependency, the first one equal to it, as written (a list of names in
// the same order; a dependency with both sides so).
#ifndef FDPRESERVE_FIRST_EQUAL_H
#define FDPRESERVE_FIRST_EQUAL_H

#include <cstdint>
#include <vector>

#include "base/ids.h"
#include "text/compiled.h"

// For each list as written (listAsWritten() of asWritten and the compiled
// lists), the first list equal to it, name for name in order. hashes holds
// a hash of each list, the same for equal lists, with well-spread bits
// (textPlaces' hashes); it is consumed.
std::vector<int> firstEqual(const writtenLists& asWritten, const idLists& compiledLists,
                            std::vector<std::uint32_t> hashes);
// The same for dependencies, both sides equal.
std::vector<int> firstEqualDependency(const textPlaces& places, const compiled& c,
                                      std::vector<std::uint32_t> hashes);

#endif  // FDPRESERVE_FIRST_EQUAL_H
