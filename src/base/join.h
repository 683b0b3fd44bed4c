// The one join of a list: each item put, with a separator between two.
// The callers say how an item is written and into what (a string, the
// explanation's buffer), so the join costs no copy of its own.
#ifndef FDPRESERVE_JOIN_H
#define FDPRESERVE_JOIN_H

// Calls put(item) for every item that forEach(f) hands to f, in its order,
// and between() before every item but the first.
template <typename ForEach, typename Put, typename Between>
void joinEach(ForEach forEach, Put put, Between between) {
  bool first = true;
  forEach([&](const auto& item) {
    if (!first) between();
    first = false;
    put(item);
  });
}

// The same for the items of a range.
template <typename Range, typename Put, typename Between>
void join(const Range& items, Put put, Between between) {
  joinEach(
      [&](auto f) {
        for (const auto& item : items) f(item);
      },
      put, between);
}

#endif  // FDPRESERVE_JOIN_H
