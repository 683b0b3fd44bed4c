// Attribute closure over the compiled dependency set: the counter-and-queue
// closure (a counter per dependency of left-side ids still missing, a queue
// of reached ids), linear in the part of F that it touches. A closure can
// be stopped after any dependency application and resumed later, so that a
// caller can stop once it has seen what it needs.
#ifndef FDPRESERVE_CLOSER_H
#define FDPRESERVE_CLOSER_H

#include <cstdint>
#include <vector>

#include "compiled.h"

class closer {
 public:
  explicit closer(const compiled& source);

  // Starts the closure of the distinct ids [first, last). With a base, a
  // bit set of ids (bit i of word i / 64) that is closed under F and lies
  // inside the closure, the closure starts from the base as well: its ids
  // count as reached from the start, and only the dependencies that the
  // other ids release are visited.
  void begin(const int* first, const int* last, const std::uint64_t* base = nullptr);

  // Applies dependencies until the closure is complete (returns true) or
  // until stop(id), called for every newly reached id, has returned true
  // once the current application is done (returns false).
  template <typename Stop>
  bool run(Stop stop);

  // Ids reached so far outside the base, start ids first, then in order of
  // arrival.
  const std::vector<int>& reached() const { return order; }
  bool has(int id) const { return seen[static_cast<std::size_t>(id)] == round || inBase(id); }
  // Index entries and right-side ids visited since begin: the cost so far.
  std::size_t work() const { return steps; }

 private:
  // Adds the right side of d; true when stop asked to stop.
  template <typename Stop>
  bool apply(int d, Stop& stop);
  bool inBase(int id) const {
    const std::size_t i = static_cast<std::size_t>(id);
    return base != nullptr && ((base[i / 64] >> (i % 64)) & 1) != 0;
  }

  const compiled& c;
  std::vector<int> missing;
  std::vector<std::uint32_t> epoch, seen;
  std::uint32_t round = 0;
  const std::uint64_t* base = nullptr;
  std::vector<int> order;
  std::size_t next = 0;       // next queued id to release
  std::size_t position = 0;   // position in its waitingOn list
  std::size_t pendingUnconditional = 0;
  std::size_t steps = 0;
};

template <typename Stop>
bool closer::apply(int d, Stop& stop) {
  bool stopNow = false;
  const std::size_t k = static_cast<std::size_t>(d);
  for (const int* b = c.rights.begin(k); b != c.rights.end(k); ++b) {
    ++steps;
    std::uint32_t& s = seen[static_cast<std::size_t>(*b)];
    if (s == round || inBase(*b)) continue;
    s = round;
    order.push_back(*b);
    if (stop(*b)) stopNow = true;
  }
  return stopNow;
}

template <typename Stop>
bool closer::run(Stop stop) {
  while (pendingUnconditional < c.unconditional.size())
    if (apply(c.unconditional[pendingUnconditional++], stop)) return false;
  for (; next < order.size(); ++next, position = 0) {
    const std::size_t a = static_cast<std::size_t>(order[next]);
    const int* list = c.waitingOn.begin(a);
    const std::size_t length = c.waitingOn.length(a);
    while (position < length) {
      const std::size_t d = static_cast<std::size_t>(list[position++]);
      ++steps;
      if (epoch[d] != round) {
        epoch[d] = round;
        missing[d] = static_cast<int>(c.lefts.length(d));
        if (base != nullptr)
          for (const int* x = c.lefts.begin(d); x != c.lefts.end(d); ++x) missing[d] -= inBase(*x);
      }
      if (--missing[d] == 0 && apply(static_cast<int>(d), stop)) return false;
    }
  }
  return true;
}

#endif  // FDPRESERVE_CLOSER_H
