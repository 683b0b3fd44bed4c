// Attribute closure in time linear in the size of the dependency set.
//
// A pass-by-pass closure applies a dependency in pass p + 1 exactly when the
// last of its left-side names arrived in pass p (names of X count as pass 0).
// So the passes are the layers of the classic counter-and-queue closure:
// a counter per dependency of left-side names still missing, and the names
// of one layer releasing the dependencies of the next. Sorting each layer's
// released dependencies by their position in F reproduces the order in
// which the passes would have applied them, and with it the result's order.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interface/analysis.h"

set<std::string> strangulated(set<dependancy> F, set<std::string> X) {
  // Every view below points into F or X, which live until the return.
  std::unordered_map<std::string_view, std::vector<int>> waitingOn;
  std::vector<int> missing(static_cast<std::size_t>(F.getN()), 0);
  std::vector<int> released;
  int index = 0;
  for (const dependancy& d : F) {
    std::unordered_set<std::string_view> names;
    for (const std::string& name : d.left())
      if (names.insert(name).second) waitingOn[name].push_back(index);
    missing[static_cast<std::size_t>(index)] = static_cast<int>(names.size());
    if (names.empty()) released.push_back(index);
    ++index;
  }

  std::unordered_set<std::string_view> reached;
  std::vector<std::string_view> layer;
  std::vector<std::string_view> order;
  for (const std::string& name : X)
    if (reached.insert(name).second) layer.push_back(name), order.push_back(name);

  const auto release = [&](std::string_view name) {
    const auto it = waitingOn.find(name);
    if (it == waitingOn.end()) return;
    for (int d : it->second)
      if (--missing[static_cast<std::size_t>(d)] == 0) released.push_back(d);
  };
  for (std::string_view name : layer) release(name);

  bool applied = false;
  std::vector<std::string_view> next;
  while (!released.empty()) {
    applied = true;
    std::sort(released.begin(), released.end());
    next.clear();
    for (int d : released)
      for (const std::string& name : F.begin()[d].right())
        if (reached.insert(name).second) next.push_back(name);
    released.clear();
    order.insert(order.end(), next.begin(), next.end());
    for (std::string_view name : next) release(name);
  }

  if (!applied) return X;
  set<std::string> result;
  for (std::string_view name : order) result.pushNew(std::string(name));
  return result;
}
