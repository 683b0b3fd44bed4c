// Attribute closure over the compiled dependency set, from a queue of
// reached ids, in one of two ways:
//  - counting: a counter per dependency of left-side ids still missing,
//    linear in the part of F that it touches;
//  - watching, for start sets whose ids lie on so many left sides that
//    counting would visit every dependency many times: every dependency
//    watches one id of its left side and is looked at only when that id
//    is reached; then it moves its watch to a left-side id not yet reached
//    or, when there is none, is applied. Watches stay where they are from
//    one closure to the next, so that ids found on many left sides cost
//    little once the dependencies watch rarer ones. Watching pays where
//    every list holds the same many names (the benchmark's bound family);
//    elsewhere the two ways take the same time (bench/RESULTS.md,
//    History).
// A closure can be stopped after any dependency application and resumed
// later, so that a caller can stop once it has seen what it needs. A
// closure without a base that holds every id on a right side is complete
// at once: nothing is left that a dependency could add, where walking on
// would visit every dependency that its ids release (all of F, when one
// name determines every other).
#ifndef FDPRESERVE_CLOSER_H
#define FDPRESERVE_CLOSER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/intrinsics.h"
#include "engine/stamped_counts.h"
#include "engine/tuning.h"
#include "text/compiled.h"

class closer {
 public:
  // waiting: for each id, the dependencies whose left side holds it
  // (invert(source.lefts, source.names)); it must outlive the closer.
  closer(const compiled& source, const idLists& waiting, const tuning& settings);
  // Another closer over the same input as like, sharing what it knows of
  // the input's right sides; like must outlive it.
  closer(const closer& like, const tuning& settings);
  closer(const closer&) = delete;
  closer& operator=(const closer&) = delete;

  // Starts the closure of the distinct ids [first, last). With a base, a
  // bit set of ids (bit i of word i / 64) that is closed under F and lies
  // inside the closure, the closure starts from the base as well: its ids
  // count as reached from the start, and only the dependencies that the
  // other ids release are visited. Given baseOnRight, the number of the
  // base's ids on some right side (onRightIn), a closure from a base is
  // complete too once it holds every id on a right side.
  static constexpr std::size_t notCounted = static_cast<std::size_t>(-1);
  void begin(const int* first, const int* last, const std::uint64_t* base = nullptr,
             std::size_t baseOnRight = notCounted);

  // Adds id to the start of the closure under way (nothing when it is
  // reached already): the next run goes on to the closure of the start
  // with id, from where the last run stopped.
  void add(int id) {
    if (inBase(id) || !seen.add(id)) return;
    order.push_back(id);
    rightsLeft -= onRight(id);
  }

  // Applies dependencies until the closure is complete (returns true) or
  // until stop(id), called for every newly reached id, has returned true
  // once the current application is done (returns false).
  template <typename Stop>
  bool run(Stop&& stop);

  // Ids reached so far outside the base, start ids first, then in order of
  // arrival.
  const std::vector<int>& reached() const { return order; }
  bool has(int id) const { return seen.has(id) || inBase(id); }
  // True when id lies on some right side of the input.
  bool onRight(int id) const {
    const std::size_t i = static_cast<std::size_t>(id);
    return ((rights->bits[i / 64] >> (i % 64)) & 1) != 0;
  }
  // The number of ids of a bit set (bit i of word i / 64) on some right
  // side of the input.
  std::size_t onRightIn(const std::uint64_t* bits) const;
  // Index entries and right-side ids visited since begin: the cost so far.
  std::size_t work() const { return steps; }

 private:
  // Adds the right side of d; true when stop asked to stop.
  template <typename Stop>
  bool apply(int d, Stop& stop);
  template <typename Stop>
  bool runCounting(Stop& stop);
  template <typename Stop>
  bool runWatching(Stop& stop);
  // Makes every dependency watch the first id of its left side.
  void watchFirstNames();
  bool inBase(int id) const {
    const std::size_t i = static_cast<std::size_t>(id);
    return base != nullptr && ((base[i / 64] >> (i % 64)) & 1) != 0;
  }

  const compiled& c;
  const idLists& waitingOn;
  std::size_t watchAbove;  // index entries a start set may release before watching
  // For each id, the dependencies watching it; made at the first need.
  std::vector<std::vector<int>> watchers;
  bool watching = false;
  bool watchingRun = false;  // this closure watches
  narrowStampSet seen;       // ids reached in this closure
  stampedCounts missing;     // per dependency, its left-side ids not reached yet
  const std::uint64_t* base = nullptr;
  std::vector<int> order;
  std::size_t next = 0;      // next queued id to release
  std::size_t position = 0;  // position in its waitingOn list
  std::size_t pendingUnconditional = 0;
  std::size_t steps = 0;
  // The ids on some right side as bits and how many there are, shared by
  // the closers of one input; how many of them the closure has not reached
  // (never 0 with a base whose ids on right sides are not counted).
  struct rightSides {
    std::vector<std::uint64_t> bits;
    std::size_t ids = 0;
  };
  rightSides ownRights;  // empty in a closer made like another
  const rightSides* rights = &ownRights;
  std::size_t rightsLeft = 0;
};

template <typename Stop>
bool closer::apply(int d, Stop& stop) {
  bool stopNow = false;
  const std::size_t k = static_cast<std::size_t>(d);
  for (const int* b = c.rights.begin(k); b != c.rights.end(k); ++b) {
    ++steps;
    if (inBase(*b) || !seen.add(*b)) continue;
    order.push_back(*b);
    --rightsLeft;
    if (stop(*b)) stopNow = true;
  }
  return stopNow;
}

template <typename Stop>
bool closer::run(Stop&& stop) {
  if (rightsLeft == 0) return true;
  while (pendingUnconditional < c.unconditional.size()) {
    const bool stopNow = apply(c.unconditional[pendingUnconditional++], stop);
    if (rightsLeft == 0) return true;
    if (stopNow) return false;
  }
  return watchingRun ? runWatching(stop) : runCounting(stop);
}

template <typename Stop>
bool closer::runWatching(Stop& stop) {
  if (!watching) watchFirstNames();
  for (; next < order.size(); ++next, position = 0) {
    std::vector<int>& list = watchers[static_cast<std::size_t>(order[next])];
    while (position < list.size()) {
      const int d = list[position];
      const std::size_t k = static_cast<std::size_t>(d);
      ++steps;
      const int* x = c.lefts.begin(k);
      while (x != c.lefts.end(k) && seen.has(*x)) ++x, ++steps;
      if (x != c.lefts.end(k)) {
        // *x is not reached, so it is not order[next]: list stays valid.
        list[position] = list.back();
        list.pop_back();
        watchers[static_cast<std::size_t>(*x)].push_back(d);
        continue;
      }
      ++position;
      const bool stopNow = apply(d, stop);
      if (rightsLeft == 0) return true;
      if (stopNow) return false;
    }
  }
  return true;
}

template <typename Stop>
bool closer::runCounting(Stop& stop) {
  const std::size_t ahead = 8;
  for (; next < order.size(); ++next, position = 0) {
    const std::size_t a = static_cast<std::size_t>(order[next]);
    const int* list = waitingOn.begin(a);
    const std::size_t length = waitingOn.length(a);
    while (position < length) {
      // The dependencies of a long list lie anywhere: the count and the
      // left side's bounds of one a few places ahead are fetched.
      if (position + ahead < length) {
        const std::size_t e = static_cast<std::size_t>(list[position + ahead]);
        prefetchForRead(missing.place(e));
        prefetchForRead(&c.lefts.start[e]);
      }
      const std::size_t d = static_cast<std::size_t>(list[position++]);
      ++steps;
      int& left = missing.at(d, [&] {
        int ids = static_cast<int>(c.lefts.length(d));
        if (base != nullptr)
          for (const int* x = c.lefts.begin(d); x != c.lefts.end(d); ++x) ids -= inBase(*x);
        return ids;
      });
      if (--left != 0) continue;
      const bool stopNow = apply(static_cast<int>(d), stop);
      if (rightsLeft == 0) return true;
      if (stopNow) return false;
    }
  }
  return true;
}

#endif  // FDPRESERVE_CLOSER_H
