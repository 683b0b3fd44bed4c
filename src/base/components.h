// Strongly connected components of a directed graph over ids.
#ifndef FDPRESERVE_COMPONENTS_H
#define FDPRESERVE_COMPONENTS_H

#include <vector>

#include "base/ids.h"

// For each vertex 0 .. edges.size() - 1, the number of its strongly
// connected component in the graph with an edge v -> w for every w in
// list v of edges. Components are numbered in the order Tarjan's algorithm
// completes them: every edge leads to a component of the same number or a
// lower one.
std::vector<int> stronglyConnected(const idLists& edges);

#endif  // FDPRESERVE_COMPONENTS_H
