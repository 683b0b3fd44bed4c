// Grouping of dependencies by left side, for the preservation test, which
// grows Z once per distinct left side.
#ifndef FDPRESERVE_LEFT_GROUPS_H
#define FDPRESERVE_LEFT_GROUPS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ids.h"

// Reorders the dependency numbers ds so that those with equal left sides
// (equal lists of lefts) stand together: groups in the order of their
// first member, members in their order in ds. Returns the bounds: group g
// is ds[bounds[g] .. bounds[g + 1]), and bounds has one entry more than
// there are groups.
// REQUIRES: every number of ds names a list of lefts, and ds has fewer
// than 2^32 members (as idLists holds fewer than 2^32 ids).
// A number for each distinct left side comes from an open-addressing table
// over the lists, then a counting sort orders by that number: linear, where
// sorting by the lists themselves spent most of the time on large inputs.
std::vector<std::uint32_t> groupByLeft(const idLists& lefts, std::vector<int>& ds);

#endif  // FDPRESERVE_LEFT_GROUPS_H
