// The kept groups of --explain=all between their decision and their
// derivation: the kept dependencies of each group back to back, a bit on
// the last of each, and where each starts. Once every group is told, they
// are put in the order in which they are derived (those without a serving
// name first, then by that name, each in the order told); from then on
// only the starts, 32 bits a group in that order, and the runs of equal
// serving names lie beside the derivations.
#ifndef FDPRESERVE_OUTCOMES_GROUPS_H
#define FDPRESERVE_OUTCOMES_GROUPS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "base/intrinsics.h"

#ifdef __EMSCRIPTEN__
// The page's build, whose inputs are small and whose code is kept small,
// holds the groups as lists, in the order told, in the lists and serving
// names given, and their order beside.
class keptGroups {
 public:
  keptGroups(idLists& groupLists, std::vector<int>& servingNames)
      : lists(groupLists), servedBy(servingNames) {}
  void reserve(std::size_t) {}
  void add(const int* first, const int* last, int from) {
    lists.items.insert(lists.items.end(), first, last);
    lists.close();
    servedBy.push_back(from);
  }
  void order() {
    ordered.resize(servedBy.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](std::uint32_t i, std::uint32_t j) { return servedBy[i] < servedBy[j]; });
  }
  std::size_t size() const { return servedBy.size(); }
  std::size_t dependencies() const { return lists.items.size(); }
  const int* begin(std::size_t k) const { return lists.begin(ordered[k]); }
  const int* end(std::size_t k) const { return lists.end(ordered[k]); }
  int from(std::size_t k) const { return servedBy[ordered[k]]; }

 private:
  idLists& lists;
  std::vector<int>& servedBy;
  std::vector<std::uint32_t> ordered;
};
#else
class keptGroups {
 public:
  // (The lists given serve the page's build only.)
  keptGroups(idLists&, std::vector<int>&) {}
  // Room for n dependencies in all.
  void reserve(std::size_t n) {
    items.reserve(n);
    ends.reserve(n / 64 + 1);
  }
  // A group of the dependencies [first, last), not empty, served by the
  // kept Z of name from (or noId).
  void add(const int* first, const int* last, int from) {
    start.push_back(static_cast<std::uint32_t>(items.size()));
    items.insert(items.end(), first, last);
    ends.resize((items.size() + 63) / 64, 0);
    const std::size_t e = items.size() - 1;
    ends[e / 64] |= std::uint64_t{1} << (e % 64);
    servedBy.push_back(from);
  }
  // Puts the groups in the order of their derivation; begin, end and from
  // then number them in that order.
  void order() {
    std::vector<std::uint32_t> order(start.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t i, std::uint32_t j) { return servedBy[i] < servedBy[j]; });
    for (std::size_t k = 0; k < order.size(); ++k)
      if (k == 0 || servedBy[order[k]] != servedBy[order[k - 1]])
        runs.emplace_back(static_cast<std::uint32_t>(k), servedBy[order[k]]);
    for (std::uint32_t& k : order) k = start[k];
    start = std::move(order);
    servedBy = std::vector<int>();
  }

  std::size_t size() const { return start.size(); }
  // The dependencies of every group.
  std::size_t dependencies() const { return items.size(); }
  const int* begin(std::size_t k) const { return items.data() + start[k]; }
  const int* end(std::size_t k) const {
    std::size_t e = start[k];
    std::uint64_t w = ends[e / 64] >> (e % 64);
    while (w == 0) {
      e = (e / 64 + 1) * 64;
      w = ends[e / 64];
    }
    return items.data() + e + static_cast<std::size_t>(lowestSetBit(w)) + 1;
  }
  // REQUIRES: order() was called.
  int from(std::size_t k) const {
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), k,
        [](std::size_t i, const std::pair<std::uint32_t, int>& run) { return i < run.first; });
    return std::prev(after)->second;
  }

 private:
  std::vector<int> items;
  std::vector<std::uint64_t> ends;   // a bit per item: the last of its group
  std::vector<std::uint32_t> start;  // per group, where it starts in items
  std::vector<int> servedBy;         // per group, until order()
  // After order(): the first group of each run of equal serving names.
  std::vector<std::pair<std::uint32_t, int> > runs;
};
#endif

#endif  // FDPRESERVE_OUTCOMES_GROUPS_H
