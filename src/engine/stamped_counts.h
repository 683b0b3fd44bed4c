// A count per dependency beside the stamp that says whether the count was
// set since the last clear(): a closure that counts reads one place per
// dependency it meets, where a stamp set and an array of counts took two,
// each missing the caches on a large input. clear() takes constant time
// but when the stamps wrap, as in stampSet.
#ifndef FDPRESERVE_STAMPED_COUNTS_H
#define FDPRESERVE_STAMPED_COUNTS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ids.h"

// The sets that a growth or a closure clears once per call, per name or per
// schema: two bytes a member where four took twice the room on inputs of
// millions of names. Their stamps wrap every 65,535 clears, and the reset
// then costs two bytes a member: amortised, a thirty-thousandth of a byte
// a member per clear. The page's build keeps the four-byte sets that the
// rest of its code instantiates: its inputs are small, and its code is
// kept small.
#ifdef __EMSCRIPTEN__
using narrowStampSet = stampSet;
#else
using narrowStampSet = basicStampSet<std::uint16_t>;
#endif

template <typename Stamp>
class basicStampedCounts {
 public:
  explicit basicStampedCounts(std::size_t bound = 0) : slots(bound) {}
  void clear() {
    if (++current == 0) {
      std::fill(slots.begin(), slots.end(), slot{});
      current = 1;
    }
  }
  // The count of i, set to fresh() first when it was not set since the
  // last clear().
  template <typename Fresh>
  int& at(std::size_t i, Fresh fresh) {
    slot& s = slots[i];
    if (s.stamp != current) s.stamp = current, s.count = fresh();
    return s.count;
  }
  // Where the count of i lies, for a fetch ahead of at().
  const void* place(std::size_t i) const { return &slots[i]; }

 private:
  struct slot {
    Stamp stamp = 0;
    int count = 0;
  };
  std::vector<slot> slots;
  Stamp current = 1;
};
using stampedCounts = basicStampedCounts<std::uint32_t>;

#endif  // FDPRESERVE_STAMPED_COUNTS_H
