/*
 * Prepares closures without clearing the arrays each time: an entry of seen or epoch counts only
 * while it equals round, and run refills missing on a dependency's first visit.
 */
#include "closer.h"

#include <algorithm>

closer::closer(const compiled& source)
    : c(source),
      missing(source.lefts.size(), 0),
      epoch(source.lefts.size(), 0),
      seen(static_cast<std::size_t>(source.names), 0) {}

void closer::begin(const int* first, const int* last, const std::uint64_t* closedBase) {
  if (++round == 0) {  // the stamps wrapped: forget every old one
    std::fill(epoch.begin(), epoch.end(), 0);
    std::fill(seen.begin(), seen.end(), 0);
    round = 1;
  }
  order.clear();
  next = position = pendingUnconditional = steps = 0;
  // Set before the loop, because inBase reads it.
  base = closedBase;
  for (const int* a = first; a != last; ++a) {
    std::uint32_t& s = seen[static_cast<std::size_t>(*a)];
    if (s == round || inBase(*a)) continue;
    s = round;
    order.push_back(*a);
  }
}
