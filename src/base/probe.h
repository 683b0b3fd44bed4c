// Linear probing, written once for every open-addressing table of the tool:
// a table of a power-of-two number of slots, in which a key is looked for
// from its home place on, wrapping around. The tables keep their own slot
// layouts; they share how a place is found and how the table doubles.
#ifndef FDPRESERVE_PROBE_H
#define FDPRESERVE_PROBE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/intrinsics.h"

// The size of a table for up to most keys: a power of two, at least 16,
// and at most half full.
inline std::size_t tableSizeFor(std::size_t most) {
  std::size_t size = 16;
  while (size < 2 * most) size *= 2;
  return size;
}

// The first place from home's place on (its low bits), in a table of mask + 1 places, that
// stop(place) accepts: the slot of the key looked for, or a free one.
// REQUIRES: some place is accepted (a table is never full).
template <typename Stop>
FDPRESERVE_ALWAYS_INLINE std::size_t probe(std::uint64_t home, std::size_t mask, Stop stop) {
  std::size_t i = static_cast<std::size_t>(home) & mask;
  while (!stop(i)) i = (i + 1) & mask;
  return i;
}

// Doubles table: every slot that isFree rejects moves to the first free
// place from home(slot) on, in the order of the old table. A
// value-initialised Slot must be free.
template <typename Slot, typename Free, typename Home>
void doubleTable(std::vector<Slot>& table, Free isFree, Home home) {
  std::vector<Slot> old(2 * table.size());
  old.swap(table);
  const std::size_t mask = table.size() - 1;
  for (const Slot& s : old) {
    if (isFree(s)) continue;
    table[probe(home(s), mask, [&](std::size_t k) { return isFree(table[k]); })] = s;
  }
}

#endif  // FDPRESERVE_PROBE_H
