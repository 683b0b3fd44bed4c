#include "left_groups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "intrinsics.h"

namespace {

// Whether [a, aEnd) and [b, bEnd) hold the same ids. Left sides are short:
// a plain loop, where std::equal calls memcmp.
bool sameIds(const int* a, const int* aEnd, const int* b, const int* bEnd) {
  if (aEnd - a != bEnd - b) return false;
  for (; a != aEnd; ++a, ++b)
    if (*a != *b) return false;
  return true;
}

// A left side of few ids packs into one word: a leading 1 bit, then each
// id in `width` bits. Two packed sides are equal exactly when their words
// are, so a probe compares the word in the slot and reads nothing else.
// 0, which no packed side gives, stands for a side that does not fit.
std::uint64_t packed(const int* first, const int* last, unsigned width) {
  if (static_cast<std::size_t>(last - first) * width >= 64) return 0;
  std::uint64_t key = 1;
  for (const int* a = first; a != last; ++a) key = key << width | static_cast<std::uint32_t>(*a);
  return key;
}

}  // namespace

std::vector<std::uint32_t> groupByLeft(const idLists& lefts, std::vector<int>& ds) {
  struct slot {
    std::uint64_t key = 0;  // the packed side, or 0 with the hash's high half in tag
    std::uint32_t tag = 0;
    int group = noId;
  };
  // Where the left side of each group that does not pack lies in
  // lefts.items, so that a probe reads the ids it compares through one
  // array rather than through the group's first dependency.
  struct side {
    std::uint32_t begin, end;
  };
  unsigned width = 1;
  for (int d : ds)
    for (const int* a = lefts.begin(at(d)); a != lefts.end(at(d)); ++a)
      while (static_cast<std::uint32_t>(*a) >> width != 0) ++width;
  // Sized by the groups, not by the dependencies: many dependencies share
  // few left sides, and a table that stays in the caches is walked without
  // misses. It is kept at most two thirds full.
  std::vector<slot> table(16);
  std::size_t mask = table.size() - 1;
  std::vector<side> sides;            // per group, its left side unless packed
  std::vector<std::uint32_t> bounds;  // per group, its count, then its start
  std::vector<int> number(ds.size());
  const int* const items = lefts.items.data();
  const auto hashOf = [&](std::size_t d, std::uint64_t key) {
    return key != 0 ? mix(key * 0x9e3779b97f4a7c15ULL) : hashIds(lefts.begin(d), lefts.end(d));
  };
  const auto grow = [&] {
    std::vector<slot> old(2 * table.size());
    old.swap(table);
    mask = table.size() - 1;
    for (const slot& s : old) {
      if (s.group == noId) continue;
      const side& e = sides[at(s.group)];
      const std::uint64_t h =
          s.key != 0 ? hashOf(0, s.key) : hashIds(items + e.begin, items + e.end);
      std::size_t i = static_cast<std::size_t>(h) & mask;
      while (table[i].group != noId) i = (i + 1) & mask;
      table[i] = s;
    }
  };
  // Once the table outgrows the caches, each probe is a miss: the hash of
  // the dependency ahead dependencies on is made now and its home slot
  // fetched.
  constexpr std::size_t ahead = 8;
  std::uint64_t hashes[ahead], keys[ahead];
  const auto fetch = [&](std::size_t k) {
    const std::size_t d = at(ds[k]);
    const std::uint64_t key = packed(lefts.begin(d), lefts.end(d), width);
    const std::uint64_t h = hashOf(d, key);
    keys[k % ahead] = key;
    hashes[k % ahead] = h;
    prefetchForRead(&table[static_cast<std::size_t>(h) & mask]);
  };
  for (std::size_t k = 0; k < std::min(ahead, ds.size()); ++k) fetch(k);
  for (std::size_t k = 0; k < ds.size(); ++k) {
    const std::size_t d = at(ds[k]);
    if (3 * (bounds.size() + 1) > 2 * table.size()) grow();
    const std::uint64_t h = hashes[k % ahead];
    const std::uint64_t key = keys[k % ahead];
    if (k + ahead < ds.size()) fetch(k + ahead);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t i = static_cast<std::size_t>(h) & mask;
    for (;; i = (i + 1) & mask) {
      slot& s = table[i];
      if (s.group == noId) {
        s = {key, tag, static_cast<int>(bounds.size())};
        sides.push_back(key != 0 ? side{0, 0} : side{lefts.start[d], lefts.start[d + 1]});
        bounds.push_back(0);
        break;
      }
      if (s.key != key) continue;
      if (key != 0) break;
      const side& e = sides[at(s.group)];
      if (s.tag == tag && sameIds(lefts.begin(d), lefts.end(d), items + e.begin, items + e.end))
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
