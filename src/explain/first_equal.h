// Repeated lines of the input found at once: for each schema or
// dependency, the first one equal to it, as written (a list of names in
// the same order; a dependency with both sides so).
#ifndef FDPRESERVE_FIRST_EQUAL_H
#define FDPRESERVE_FIRST_EQUAL_H

#include <vector>

#include "base/ids.h"

// For each list, the first list equal to it, name for name in order.
std::vector<int> firstEqual(const idLists& lists);
// The same for dependencies, both sides equal.
std::vector<int> firstEqualDependency(const idLists& lefts, const idLists& rights);

#endif  // FDPRESERVE_FIRST_EQUAL_H
