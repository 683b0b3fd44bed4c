#include "engine/left_groups.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/allocation.h"
#include "base/intrinsics.h"
#include "base/probe.h"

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
// id in `width` bits, below the top bit. Two packed sides are equal exactly
// when their words are, so a probe compares the word in the slot and reads
// nothing else. A side that does not fit is keyed by its hash with the top
// bit set, and compared id by id when the keys agree.
std::uint64_t keyOf(const int* first, const int* last, unsigned width) {
  constexpr std::uint64_t unpacked = std::uint64_t{1} << 63;
  if (static_cast<std::size_t>(last - first) * width >= 63) return hashIds(first, last) | unpacked;
  std::uint64_t key = 1;
  for (const int* a = first; a != last; ++a) key = key << width | static_cast<std::uint32_t>(*a);
  return key;
}

bool isPacked(std::uint64_t key) { return key >> 63 == 0; }

// The page's build groups every left side in the table: its inputs are
// small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool rowsByName = false;
#else
constexpr bool rowsByName = true;
#endif

// Rows by name where there are none: never read.
struct noRows {
  explicit noRows(std::size_t) {}
  noRows() = default;
  std::uint32_t& operator[](std::size_t) {
    static std::uint32_t none = 0;
    return none;
  }
};
using nameRows = std::conditional_t<rowsByName, zeroedArray<std::uint32_t>, noRows>;

// Whether the left side of d finds its group in the rows by name.
bool byName(const idLists& lefts, std::size_t d) { return rowsByName && lefts.length(d) == 1; }

}  // namespace

std::vector<std::uint32_t> groupByLeft(const idLists& lefts, std::vector<int>& ds) {
  // 12 bytes: the key in two halves keeps the table, the largest thing
  // that grouping makes, a quarter smaller than one word and an int would.
  struct slot {
    std::uint32_t low = 0, high = 0;
    int group = noId;
    std::uint64_t key() const { return std::uint64_t{high} << 32 | low; }
  };
  // Where the left side of each group that does not pack lies in
  // lefts.items, so that a probe reads the ids it compares through one
  // array rather than through the group's first dependency. Empty while
  // every side packs.
  struct side {
    std::uint32_t begin, end;
  };
  unsigned width = 1;
  std::size_t singleNames = 0;
  for (int d : ds) {
    const int* first = lefts.begin(at(d));
    const int* last = lefts.end(at(d));
    if (byName(lefts, at(d))) singleNames = std::max(singleNames, at(*first) + 1);
    for (const int* a = first; a != last; ++a)
      while (static_cast<std::uint32_t>(*a) >> width != 0) ++width;
  }
  // A left side of one name finds its group in a row by that name, one
  // above the group's number (zero: none yet): four bytes a name, where a
  // slot of the table takes twelve, and the table would hold its old and
  // new slots at once while it doubles. Pages of names that lead no group
  // are never taken.
  nameRows ofName(singleNames);
  // Sized by the groups, not by the dependencies: many dependencies share
  // few left sides, and a table that stays in the caches is walked without
  // misses. It is kept at most two thirds full.
  std::vector<slot> table(16);
  std::size_t mask = table.size() - 1;
  const auto home = [&](std::uint64_t key) {
    return static_cast<std::size_t>(mix(key * 0x9e3779b97f4a7c15ULL)) & mask;
  };
  std::vector<side> sides;
  int groups = 0;
  std::size_t inTable = 0;  // groups in the table
  std::vector<int> number(ds.size());
  const int* const items = lefts.items.data();
  const auto grow = [&] {
    mask = 2 * table.size() - 1;
    doubleTable(
        table, [](const slot& s) { return s.group == noId; },
        [&](const slot& s) { return home(s.key()); });
  };
  // Once the table outgrows the caches, each probe is a miss: the key of
  // the dependency ahead dependencies on is made now and its home slot
  // fetched.
  constexpr std::size_t ahead = 8;
  std::uint64_t keys[ahead];
  const auto fetch = [&](std::size_t k) {
    const std::size_t d = at(ds[k]);
    if (byName(lefts, d)) {
      prefetchForRead(&ofName[at(*lefts.begin(d))]);
      return;
    }
    keys[k % ahead] = keyOf(lefts.begin(d), lefts.end(d), width);
    prefetchForRead(&table[home(keys[k % ahead])]);
  };
  for (std::size_t k = 0; k < std::min(ahead, ds.size()); ++k) fetch(k);
  for (std::size_t k = 0; k < ds.size(); ++k) {
    const std::size_t d = at(ds[k]);
    // The key was made when it was fetched: taken before the fetch ahead
    // writes over its place.
    const std::uint64_t key = byName(lefts, d) ? 0 : keys[k % ahead];
    if (k + ahead < ds.size()) fetch(k + ahead);
    if (byName(lefts, d)) {
      std::uint32_t& above = ofName[at(*lefts.begin(d))];
      if (above == 0) above = static_cast<std::uint32_t>(++groups);
      number[k] = static_cast<int>(above - 1);
      continue;
    }
    if (3 * (inTable + 1) > 2 * table.size()) grow();
    slot& s = table[probe(home(key), mask, [&](std::size_t i) {
      const slot& t = table[i];
      if (t.group == noId) return true;
      if (t.key() != key) return false;
      if (isPacked(key)) return true;
      const side& e = sides[at(t.group)];
      return sameIds(lefts.begin(d), lefts.end(d), items + e.begin, items + e.end);
    })];
    if (s.group == noId) {
      s = {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32), groups++};
      ++inTable;
      if (!isPacked(key)) {
        sides.resize(at(groups));
        sides[at(s.group)] = {lefts.start[d], lefts.start[d + 1]};
      }
    }
    number[k] = s.group;
  }
  // The table, the sides and the rows are done with; the sort below
  // allocates.
  table = std::vector<slot>();
  sides = std::vector<side>();
  ofName = nameRows();
  idListsBuilder sorted(at(groups));
  for (int group : number) sorted.count(group);
  sorted.place();
  for (std::size_t k = 0; k < ds.size(); ++k) sorted.fill(number[k], ds[k]);
  idLists byGroup = sorted.take();
  ds.swap(byGroup.items);
  return std::move(byGroup.start);
}
