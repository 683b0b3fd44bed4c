#include "engine/growth.h"

#include <algorithm>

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
  for (std::size_t a = 0; a < c.schemasOf.size(); ++a) schemaNames += c.schemasOf.length(a) > 0;
  roles.resize(c.schemas.items.size());
  for (std::size_t r = 0; r < c.schemas.size(); ++r) {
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
    if (startMarks.size() == 0) startMarks = stampSet(c.schemas.size());
    startMarks.clear();
    for (int r : startIn) startMarks.add(r);
  } else {
    std::sort(startIn.begin(), startIn.end());
  }
  for (const int* a = first; a != last; ++a) gain(*a, watch);
  if constexpr (W::records) watch.r.joined(noId, inOrder.size(), *this);
  // Watched, what follows from nothing joins through the schemas that hold
  // it: every closure holds it.
  for (int a : fromNothing)
    if constexpr (W::records)
      enqueueSchemasOf(a, false);
    else
      gain(a, watch);
  // Z holds only start ids and names of schemas: once it holds them all, no
  // visit can add to it, and where Z soon holds every name (synthesis)
  // most of the visits are left out.
  std::size_t most = schemaNames;
  for (const int* a = first; a != last; ++a) most += c.schemasOf.length(at(*a)) == 0;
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
    return;
  }
  absorb(row);
}

// True when schema r, wider than tuning::residentWidth, was visited before
// in this growth; marks it visited. The marks are made at the first need.
bool growth::visitedWide(int r) {
  if (visited.size() == 0) visited = stampSet(c.schemas.size());
  return !visited.add(r);
}

// Adds closure(Z * R) * R to Z. Only the names of R on some right side
// can join Z (the others are in Z only when they are in the start set),
// so the visit looks at those, and at the others only in the schemas of
// the start set.
template <typename W>
void growth::contribute(int r, W& watch) {
  const std::size_t s = at(r);
  if (residing > 0 && residentOf[s] != noId) return resume(*residents[at(residentOf[s])], watch);
  if (c.schemas.length(s) > t.residentWidth && residing < t.residentSchemas && visitedWide(r))
    return startResident(r, watch);
  const bitRows& rows = caches.rows();
  const int* first = roles.data() + c.schemas.start[s];
  const int* last = first + c.schemas.length(s);
  // Z * R and the names of R that may still join Z, each ascending: the
  // names on some right side come first in roles.
  w.clear();
  open.clear();
  const int* split = first;
  for (; split != last && closing.onRight(*split); ++split)
    (inZ(*split) ? w : open).push_back(*split);
  if (open.empty()) return;
  if (startMarked ? startMarks.has(r) : std::binary_search(startIn.begin(), startIn.end(), r)) {
    const std::size_t onRightSides = w.size();
    for (const int* a = split; a != last; ++a)
      if (inZ(*a)) w.push_back(*a);
    std::inplace_merge(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(onRightSides), w.end());
  }
  // Moves the names of open that joined Z meanwhile into w; true when
  // none is left.
  const auto joined = [&] {
    const std::size_t before = w.size();
    std::size_t kept = 0;
    for (int a : open)
      if (inZ(a))
        w.push_back(a);
      else
        open[kept++] = a;
    open.resize(kept);
    std::inplace_merge(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(before), w.end());
    return open.empty();
  };

  // Lower bounds: the kept closures of single names. The first of them is
  // also the base of the closure below; when it holds all of Z * R, it is
  // the closure itself.
  int base = noId;
  bool grew = false;
  for (int b : w) {
    const int row = caches.closureOf(b);
    if (row < 0) continue;
    if (base < 0) {
      base = row;
      if (std::all_of(w.begin(), w.end(), [&](int x) { return rows.has(row, x); })) {
        for (int a : open)
          if (!inZ(a) && rows.has(row, a)) gain(a, watch);
        return;
      }
    }
    for (int a : open)
      if (!inZ(a) && rows.has(row, a)) gain(a, watch), grew = true;
  }
  if (grew && joined()) return;

  // Z * R has grown with the lower bounds; they are all in the base or in
  // the start set. The closure can hold no name of R outside Z other than
  // those of open, nor any outside a kept closure that holds all of Z * R
  // (an upper bound): once it holds all the others, it covers what it can
  // of R. They are marked in inSchema.
  int upper = noId;
  for (int b : w) {
    const int row = caches.closureAround(b);
    if (row < 0) continue;
    if (std::all_of(w.begin(), w.end(), [&](int x) { return rows.has(row, x); })) upper = row;
    break;
  }
  inSchema.clear();
  std::size_t reachable = 0;
  for (int a : open)
    if (upper < 0 || rows.has(upper, a)) open[reachable++] = a, inSchema.add(a);
  open.resize(reachable);
  if (reachable == 0) return;  // no name of R outside Z can join it
  closeInside(r, base, watch);
}

// The growths that the other pieces of the growth call back.
template void growth::gain(int, unwatched&);
template void growth::gain(int, watched&);
