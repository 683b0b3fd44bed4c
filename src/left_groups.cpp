#include "left_groups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "intrinsics.h"

std::vector<std::uint32_t> groupByLeft(const idLists& lefts, std::vector<int>& ds) {
  struct slot {
    std::uint32_t tag = 0;  // the hash's high half
    int group = noId;
  };
  // Where each group's left side lies in lefts.items, so that a probe
  // reads the ids it compares through one array rather than through the
  // group's first dependency and that dependency's start.
  struct side {
    std::uint32_t begin, end;
  };
  // Sized by the groups, not by the dependencies: many dependencies share
  // few left sides, and a table that stays in the caches is walked without
  // misses. It is kept at most two thirds full.
  std::vector<slot> table(16);
  std::size_t mask = table.size() - 1;
  std::vector<side> sides;            // per group, its left side
  std::vector<std::uint32_t> bounds;  // per group, its count, then its start
  std::vector<int> number(ds.size());
  const int* const items = lefts.items.data();
  const auto grow = [&] {
    table.assign(2 * table.size(), slot{});
    mask = table.size() - 1;
    for (std::size_t g = 0; g < sides.size(); ++g) {
      const std::uint64_t h = hashIds(items + sides[g].begin, items + sides[g].end);
      std::size_t i = static_cast<std::size_t>(h) & mask;
      while (table[i].group != noId) i = (i + 1) & mask;
      table[i] = {static_cast<std::uint32_t>(h >> 32), static_cast<int>(g)};
    }
  };
  // Once the table outgrows the caches, each probe is a miss: the hash of
  // the dependency ahead dependencies on is made now and its home slot
  // fetched, and half-way there the side of that slot's group.
  constexpr std::size_t ahead = 8;
  std::uint64_t hashes[ahead];
  const auto fetch = [&](std::size_t k) {
    const std::size_t d = at(ds[k]);
    const std::uint64_t h = hashIds(lefts.begin(d), lefts.end(d));
    hashes[k % ahead] = h;
    prefetchForRead(&table[static_cast<std::size_t>(h) & mask]);
  };
  for (std::size_t k = 0; k < std::min(ahead, ds.size()); ++k) fetch(k);
  for (std::size_t k = 0; k < ds.size(); ++k) {
    const std::size_t d = at(ds[k]);
    if (3 * (sides.size() + 1) > 2 * table.size()) grow();
    const std::uint64_t h = hashes[k % ahead];
    if (k + ahead < ds.size()) fetch(k + ahead);
    if (k + ahead / 2 < ds.size()) {
      const slot& home = table[static_cast<std::size_t>(hashes[(k + ahead / 2) % ahead]) & mask];
      if (home.group != noId) prefetchForRead(&sides[at(home.group)]);
    }
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t i = static_cast<std::size_t>(h) & mask;
    for (;; i = (i + 1) & mask) {
      slot& s = table[i];
      if (s.group == noId) {
        s = {tag, static_cast<int>(sides.size())};
        sides.push_back({lefts.start[d], lefts.start[d + 1]});
        bounds.push_back(0);
        break;
      }
      const side& e = sides[at(s.group)];
      if (s.tag == tag && std::equal(lefts.begin(d), lefts.end(d), items + e.begin, items + e.end))
        break;
    }
    number[k] = table[i].group;
    ++bounds[at(number[k])];
  }
  // The table and the sides are done with; the sort below allocates.
  table = std::vector<slot>();
  sides = std::vector<side>();
  std::uint32_t sum = 0;
  for (std::uint32_t& members : bounds) sum += std::exchange(members, sum);
  bounds.push_back(sum);
  std::vector<std::uint32_t> next(bounds.begin(), bounds.end() - 1);
  std::vector<int> sorted(ds.size());
  for (std::size_t k = 0; k < ds.size(); ++k) sorted[next[at(number[k])]++] = ds[k];
  ds.swap(sorted);
  return bounds;
}
