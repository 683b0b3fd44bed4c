#include "base/components.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

// Tarjan's algorithm with an explicit call stack, so that long paths do
// not overflow the thread's stack.
std::vector<int> stronglyConnected(const idLists& edges) {
  using std::size_t;
  const size_t n = edges.size();
  std::vector<int> component(n, noId), index(n, noId), low(n, 0), stack;
  // A call is a node and the next of its edges (lists hold fewer than 2^32
  // ids). Both stacks take room for every node at once: a path as long as
  // the graph, which a chain listed out of order makes, then grows them
  // without holding an old copy beside a new one; the pages that no call
  // reaches are never touched.
  std::vector<std::pair<int, std::uint32_t>> calls;
  calls.reserve(n);
  stack.reserve(n);
  int counter = 0, components = 0;
  for (size_t root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    calls.push_back({static_cast<int>(root), 0});
    while (!calls.empty()) {
      auto& [v, edge] = calls.back();
      const size_t u = at(v);
      if (edge == 0 && index[u] == noId) {
        index[u] = low[u] = counter++;
        stack.push_back(v);
      }
      if (edge < edges.length(u)) {
        const int w = edges.begin(u)[edge++];
        if (index[at(w)] == noId) {
          calls.push_back({w, 0});
        } else if (component[at(w)] == noId) {
          low[u] = std::min(low[u], index[at(w)]);
        }
        continue;
      }
      if (low[u] == index[u]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          component[at(w)] = components;
        } while (w != v);
        ++components;
      }
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) {
        const size_t parent = at(calls.back().first);
        low[parent] = std::min(low[parent], low[at(done)]);
      }
    }
  }
  return component;
}
