// The sort of each compiled list as the compile closes it: ascending, its
// repeats dropped, in a pass and a few moves for the short lists and the
// nearly sorted long ones that most inputs hold. For compile_text.cpp.
#ifndef FDPRESERVE_SORTED_DISTINCT_H
#define FDPRESERVE_SORTED_DISTINCT_H

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/intrinsics.h"

namespace sorting {

// Lists up to this long are sorted by insertion whatever their order.
constexpr std::ptrdiff_t shortList = 16;
// A longer list is sorted by insertion while that moves at most this many
// ids per id of the list, and by std::sort once it would move more: most
// long lists list their names in the order the names first appeared, with
// a few newer ones among them, and take a pass and a few moves that way.
constexpr std::ptrdiff_t movesPerId = 2;

// Inserts the ids of [first, last) one by one into the sorted distinct ids
// before them; with a budget, stops once the moves would pass it. Returns
// the end of the distinct ids, or nullptr when it stopped, with the ids
// not placed yet moved after the sorted ones, up to *end.
template <bool budgeted>
FDPRESERVE_ALWAYS_INLINE int* insertDistinct(int* first, int* last, std::ptrdiff_t budget,
                                             int** end) {
  int* out = first;  // [first, out) is sorted and distinct
  for (int* p = first; p != last; ++p) {
    const int id = *p;
    // The greater ids move up one place as they are passed (out may be p,
    // whose id is read); a repeat moves them back. No call per id.
    int* q = out;
    for (; q != first && q[-1] > id; --q) *q = q[-1];
    if (q != first && q[-1] == id) {
      for (; q != out; ++q) *q = q[1];
      continue;
    }
    if constexpr (budgeted) {
      budget -= out - q;
      if (budget < 0) {
        *q = id;
        *end = std::copy(p + 1, last, out + 1);
        return nullptr;
      }
    }
    *q = id;
    ++out;
  }
  return out;
}

// sortedDistinct for a list longer than shortList, out of the way of the
// short ones.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((noinline))
#endif
inline int*
longSortedDistinct(int* first, int* last) {
  int* end = last;
  if (int* out = insertDistinct<true>(first, last, movesPerId * (last - first), &end)) return out;
  // Far from sorted: the library's sort.
  std::sort(first, end);
  return std::unique(first, end);
}

// Sorts [first, last) and drops its repeats; returns the end of the
// distinct ids. Most lists hold one or two names, which take a branch or
// two.
inline int* sortedDistinct(int* first, int* last) {
  if (last - first <= 2) {
    if (last - first < 2) return last;
    if (first[0] == first[1]) return first + 1;
    if (first[0] > first[1]) std::swap(first[0], first[1]);
    return last;
  }
  if (last - first > shortList) return longSortedDistinct(first, last);
  return insertDistinct<false>(first, last, 0, nullptr);
}

}  // namespace sorting

#endif  // FDPRESERVE_SORTED_DISTINCT_H
