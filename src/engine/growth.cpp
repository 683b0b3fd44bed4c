#include "engine/growth.h"

#include <algorithm>

namespace {

// The page's build leaves out following the reached graph from the start
// set (growth::follow): its inputs are small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool followBuiltIn = false;
#else
constexpr bool followBuiltIn = true;
#endif

}  // namespace

growth::growth(const compiled& source, const idLists& waiting, const tuning& settings,
               singleNameCaches& singleNames)
    : c(source),
      waitingOn(waiting),
      t(settings),
      caches(singleNames),
      closing(source, waiting, settings),
      zBits((static_cast<std::size_t>(source.names) + 63) / 64, 0),
      needed(static_cast<std::size_t>(source.names)),
      inSchema(static_cast<std::size_t>(source.names)),
      queued(source.schemas.size()) {
  // What follows from nothing lies inside every closure: it joins every Z
  // through any schema, whether Z shares a name with that schema or not.
  closing.begin(nullptr, nullptr);
  closing.run([](int) { return false; });
  for (int a : closing.reached())
    if (c.schemasOf.length(at(a)) > 0) fromNothing.push_back(a);
  for (int a = 0; a < c.names; ++a) joinable += joins(a);
  roles = zeroedArray<int>(c.schemas.items.size());
  for (std::size_t r = 0; r < c.schemas.size(); ++r) {
    if (c.schemas.length(r) <= 2) continue;
    int* out = roles.data() + c.schemas.start[r];
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
      if (closing.onRight(*a)) *out++ = *a;
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
      if (!closing.onRight(*a)) *out++ = *a;
  }
}

bool growth::grow(const int* first, const int* last, const std::vector<int>& want, bool full) {
  unwatched nobody;
  return run(first, last, want, full, nobody);
}

bool growth::grow(const int* first, const int* last, const std::vector<int>& want, bool full,
                  recorder& r) {
  watched by{r};
  return run(first, last, want, full, by);
}

void growth::join(int b) {
  if (!addToZ(b)) return;
  ++zSize;
  inOrder.push_back(b);
  if (needed.has(b)) --missing;
}

template <typename W>
bool growth::run(const int* first, const int* last, const std::vector<int>& want, bool full,
                 W& watch) {
  if (!joinedWhole && inOrder.size() < zBits.size())
    for (int a : inOrder) zBits[at(a) / 64] = 0;
  else
    std::fill(zBits.begin(), zBits.end(), 0);
  if constexpr (W::records) watch.r.begin();
  inOrder.clear();
  zSize = 0;
  joinedWhole = listedFresh = false;
  needed.clear();
  missing = 0;
  for (int b : want) missing += needed.add(b);
  wanting = &want;
  growingFull = full;
  queued.clear();
  queue.clear();
  visited.clear();
  for (; residing > 0; --residing) residentOf[at(residents[residing - 1]->schema)] = noId;

  startIn.clear();
  for (const int* a = first; a != last; ++a)
    if (!closing.onRight(*a))
      startIn.insert(startIn.end(), c.schemasOf.begin(at(*a)), c.schemasOf.end(at(*a)));
  startMarked = startIn.size() > t.startSchemasListed;
  if (startMarked) {
    if (startMarks.size() == 0) startMarks = narrowStampSet(c.schemas.size());
    startMarks.clear();
    for (int r : startIn) startMarks.add(r);
  } else {
    std::sort(startIn.begin(), startIn.end());
  }
  // Not for a full growth: it visits every schema of Z anyway, and a Z
  // that is large before its first visit makes each visit close a larger
  // Z * R, as on the benchmark's padded family.
  fromStart = followBuiltIn && !W::records && t.shortClosures && !full;
  for (const int* a = first; a != last; ++a) gain(*a, watch);
  fromStart = false;
  if constexpr (W::records) watch.r.joined(noId, inOrder.size(), *this);
  // Watched, what follows from nothing joins through the schemas that hold
  // it: every closure holds it.
  for (int a : fromNothing)
    if constexpr (W::records)
      enqueueSchemasOf(a, false);
    else
      gain(a, watch);
  // Z holds only start ids and the names that join it: once it holds them
  // all, no visit can add to it, and where Z soon holds every name
  // (synthesis) most of the visits are left out.
  std::size_t most = joinable;
  startJoins = true;
  for (const int* a = first; a != last; ++a)
    if (!joins(*a)) ++most, startJoins = false;
  while ((full || missing > 0) && zSize < most && !queue.empty()) {
    const int r = queue.back();
    queue.pop_back();
    contributing = r;
    revisit = false;
    const std::size_t before = inOrder.size();
    contribute(r, watch);
    if constexpr (W::records) watch.r.joined(r, before, *this);
    contributing = noId;
    queued.remove(r);
    if (revisit) enqueue(r, false);
  }
  return missing == 0;
}

// Queues schema r unless it is queued already. The schema being visited
// stays marked as queued, so that its own gains do not queue it again
// (they change nothing there); only a known Z joining Z meanwhile can
// make it worth a second visit.
void growth::enqueue(int r, bool again) {
  if (!queued.add(r)) {
    if (again && r == contributing) revisit = true;
    return;
  }
  queue.push_back(r);
}

void growth::enqueueSchemasOf(int a, bool again) {
  for (const int* r = c.schemasOf.begin(at(a)); r != c.schemasOf.end(at(a)); ++r)
    enqueue(*r, again);
}

template <typename W>
void growth::gain(int a, W& watch) {
  if (!addToZ(a)) return;
  ++zSize;
  inOrder.push_back(a);
  if (needed.has(a)) --missing;
  int row = noId;
  if constexpr (W::records) {
    if (watch.r.takes(a)) return;
  } else {
    row = caches.reachedOf(a);
  }
  if (row < 0) {
    enqueueSchemasOf(a, false);
    if constexpr (!W::records && followBuiltIn)
      if (fromStart) follow(a);
    return;
  }
  absorb(row);
}

// A one-name dependency a -> ...b... whose two names lie in a schema R
// puts b in closure(Z * R) * R once a is in Z: b joins Z at once, without a
// visit of R, and so do such names of b in turn (the reached graph), from
// a stack: a chain is walked a name at a time, without a recursion. Not
// past the names wanted. Unwatched only: a watched growth adds every name
// through a visit.
void growth::follow(int a) {
  following.push_back(a);
  if (followingOn) return;  // a gain below, from the loop
  followingOn = true;
  unwatched nobody;
  while (!following.empty() && missing > 0) {
    const int x = following.back();
    following.pop_back();
    for (const int* b = caches.reachedFrom(x); b != caches.reachedFromEnd(x); ++b) gain(*b, nobody);
  }
  following.clear();
  followingOn = false;
}

// True when schema r, wider than tuning::residentWidth, was visited before
// in this growth; marks it visited. The marks are made at the first need.
bool growth::visitedWide(int r) {
  if (visited.size() == 0) visited = narrowStampSet(c.schemas.size());
  return !visited.add(r);
}

// The growths that the other pieces of the growth call back.
template void growth::gain(int, unwatched&);
template void growth::gain(int, watched&);
