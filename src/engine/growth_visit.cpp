// A visit of one schema R in the growth of Z (growth::contribute): what
// the kept closures of single names tell of closure(Z * R) * R, and the
// closure itself (growth::closeInside) where they do not tell all of it.
#include <algorithm>

#include "engine/growth.h"

// A name of open is found when the closure reaches it, or when the kept
// closure of a name that it reached (which lies inside it) holds it
// first: then it leaves inSchema for covered. Finds the names of open that
// row holds, leaving in open those still to find; true when none is left.
bool growth::cover(int row, visit& v) {
  const bitRows& rows = caches.rows();
  std::size_t left = 0;
  for (int a : open) {
    if (!inSchema.has(a) || closing.has(a)) continue;
    if (rows.has(row, a))
      inSchema.remove(a), covered.push_back(a), ++v.reached;
    else
      open[left++] = a;
  }
  open.resize(left);
  return v.reached == v.reachable;
}

// The closure reached b, outside open or not its last name: true when it
// is to stop, at a kept closure to restart from or once kept closures
// hold every name of open.
bool growth::stopAt(int b, visit& v) {
  const int row = caches.closureOf(b);
  if (row < 0 || row == v.base) return false;
  const bool restarts = v.base < 0 && v.restartRow < 0;
  if (restarts) v.restartRow = row;
  if (v.covers && v.reachable - v.reached <= t.coverWithin && cover(row, v)) return true;
  return restarts;
}

// The closure reached a name whose closure is known: it goes on from
// there, with that closure as its base. The names of open in the base are
// found, and those that it reached leave its reached ids for covered; true
// when every name of open is found.
bool growth::restart(visit& v) {
  const bitRows& rows = caches.rows();
  v.base = v.restartRow;
  for (int b : closing.reached())
    if (inSchema.has(b) && rows.has(v.base, b)) inSchema.remove(b), covered.push_back(b);
  const bool all = cover(v.base, v);
  const std::vector<int> sofar = closing.reached();
  closing.begin(sofar.data(), sofar.data() + sofar.size(), rows.bitsOf(v.base),
                baseOnRight(v.base));
  return all;
}

// The closure of one visit: closure(Z * R) from the names of w, with the
// kept closure base under it (noId: none), until it holds every name of
// open that it can reach. The names of open are marked in inSchema; those
// that it holds are left in covered and, still marked, in
// closing.reached(). One for both kinds of growth. A watched one
// (forWatched) asks no kept closure but the base's, so that its visits add
// their names in the order that its derivation was always written in.
inline void growth::closeInside(int r, int base, bool forWatched) {
  visit v{0, open.size(), base, noId, !forWatched && t.shortClosures};
  covered.clear();
  const auto stop = [this, &v](int b) {
    return (inSchema.has(b) && ++v.reached == v.reachable) || stopAt(b, v);
  };
  // finished: the closure has run to its end. It may stop earlier, once it
  // covers what it can of R (then closure * R is known whatever else it
  // would reach), but only a finished closure may be kept.
  if (base >= 0)
    closing.begin(w.data(), w.data() + w.size(), caches.rows().bitsOf(base), baseOnRight(base));
  else
    closing.begin(w.data(), w.data() + w.size());
  bool finished = closing.run(stop);
  std::size_t work = closing.work();
  // A long closure of a single name is worth finishing and keeping.
  const std::size_t longer = t.keepPerName * c.schemas.length(at(r)) + t.keepFixed;
  const bool keeps = w.size() == 1;
  // It goes on from a kept closure where it stopped at one, if names of
  // open are left or it is to be finished.
  if (!finished && v.restartRow >= 0 && (v.reached < v.reachable || (keeps && work > longer))) {
    if (!restart(v)) finished = closing.run(stop);
    work += closing.work();
  }
  if (keeps && work > longer) {
    if (!finished) closing.run([](int) { return false; });
#ifndef __EMSCRIPTEN__
    // (The page's build shares no grow: it holds back none.)
    if (holding) {
      held = true;
      return;
    }
#endif
    caches.keepClosure(w[0], v.base, closing.reached());
  }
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
  int pair[2];
  if (last - first <= 2) {
    first = c.schemas.begin(s);
    last = c.schemas.end(s);
    if (last - first == 2) {
      // The name on some right side first, else as listed.
      const bool swapped = !closing.onRight(first[0]) && closing.onRight(first[1]);
      pair[0] = first[swapped ? 1 : 0];
      pair[1] = first[swapped ? 0 : 1];
      first = pair;
      last = pair + 2;
    }
  }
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
  closeInside(r, base, W::records);
  // The names that it reached in their order of arrival, then the others
  // ascending, as the closure would add them from its base: the order in
  // which derivations were always written. The order changes only which
  // schemas are visited first; with shortClosures, unwatched, the others
  // come first, which measured fewer steps (bench/RESULTS.md).
  const bool coveredFirst = !W::records && t.shortClosures;
  if (coveredFirst)
    for (int b : covered)
      if (!inZ(b)) gain(b, watch);
  for (int b : closing.reached())
    if (inSchema.has(b) && !inZ(b)) gain(b, watch);
  if (!coveredFirst) {
    std::sort(covered.begin(), covered.end());
    for (int b : covered)
      if (!inZ(b)) gain(b, watch);
  }
}

std::size_t growth::baseOnRight(int row) {
  if (!t.shortClosures) return closer::notCounted;
  if (rowOnRight.size() <= at(row)) rowOnRight.resize(at(row) + 1, closer::notCounted);
  std::size_t& ids = rowOnRight[at(row)];
  if (ids == closer::notCounted) ids = closing.onRightIn(caches.rows().bitsOf(row));
  return ids;
}

template void growth::contribute(int, unwatched&);
template void growth::contribute(int, watched&);
