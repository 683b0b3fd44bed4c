#include "left_groups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

std::vector<std::size_t> groupByLeft(const idLists& lefts, std::vector<int>& ds) {
  struct slot {
    std::uint32_t tag = 0;  // the hash's high half
    int group = noId;
  };
  // Sized by the groups, not by the dependencies: many dependencies share
  // few left sides, and a table that stays in the caches is walked without
  // misses. It is kept at most two thirds full.
  std::vector<slot> table(16);
  std::size_t mask = table.size() - 1;
  std::vector<int> firstOf;         // per group, its first dependency
  std::vector<std::size_t> bounds;  // per group, its count, then its start
  std::vector<int> number(ds.size());
  const auto hashOf = [&](std::size_t d) { return hashIds(lefts.begin(d), lefts.end(d)); };
  const auto grow = [&] {
    table.assign(2 * table.size(), slot{});
    mask = table.size() - 1;
    for (std::size_t g = 0; g < firstOf.size(); ++g) {
      const std::uint64_t h = hashOf(at(firstOf[g]));
      std::size_t i = static_cast<std::size_t>(h) & mask;
      while (table[i].group != noId) i = (i + 1) & mask;
      table[i] = {static_cast<std::uint32_t>(h >> 32), static_cast<int>(g)};
    }
  };
  for (std::size_t k = 0; k < ds.size(); ++k) {
    const std::size_t d = at(ds[k]);
    if (3 * (firstOf.size() + 1) > 2 * table.size()) grow();
    const std::uint64_t h = hashOf(d);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t i = static_cast<std::size_t>(h) & mask;
    for (;; i = (i + 1) & mask) {
      slot& s = table[i];
      if (s.group == noId) {
        s = {tag, static_cast<int>(firstOf.size())};
        firstOf.push_back(ds[k]);
        bounds.push_back(0);
        break;
      }
      const std::size_t e = at(firstOf[at(s.group)]);
      if (s.tag == tag && std::equal(lefts.begin(d), lefts.end(d), lefts.begin(e), lefts.end(e)))
        break;
    }
    number[k] = table[i].group;
    ++bounds[at(number[k])];
  }
  std::size_t sum = 0;
  for (std::size_t& members : bounds) sum += std::exchange(members, sum);
  bounds.push_back(sum);
  std::vector<std::size_t> next(bounds.begin(), bounds.end() - 1);
  std::vector<int> sorted(ds.size());
  for (std::size_t k = 0; k < ds.size(); ++k) sorted[next[at(number[k])]++] = ds[k];
  ds.swap(sorted);
  return bounds;
}
