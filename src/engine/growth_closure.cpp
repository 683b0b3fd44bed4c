// The closure of one visit (growth::contribute): closure(Z * R) from the
// names of w, with the kept closure base under it (noId: none), until it
// holds every name of open that it can reach; those join Z. The names of
// open are marked in inSchema.
#include "engine/growth.h"

template <typename W>
void growth::closeInside(int r, int base, W& watch) {
  const bitRows& rows = caches.rows();
  const std::size_t reachable = open.size();
  // The names of open found in the closure so far leave inSchema for
  // found: reached by it, or held by the kept closure of a name that it
  // reached, which lies inside it (a lower bound).
  found.clear();
  const auto find = [&](int a) {
    inSchema.remove(a);
    found.push_back(a);
    return found.size() == reachable;
  };
  // Finds the names of open that row holds, leaving in open those still
  // to find; true when none is left.
  const auto cover = [&](int row) {
    std::size_t left = 0;
    for (int a : open) {
      if (!inSchema.has(a)) continue;
      if (rows.has(row, a))
        find(a);
      else
        open[left++] = a;
    }
    open.resize(left);
    return found.size() == reachable;
  };
  int restartRow = noId;
  const auto stop = [&](int b) {
    if (inSchema.has(b) && find(b)) return true;
    const int row = caches.closureOf(b);
    if (row < 0 || row == base) return false;
    const bool restarts = base < 0 && restartRow < 0;
    if (restarts) restartRow = row;
    if (reachable - found.size() <= t.coverWithin && cover(row)) return true;
    return restarts;
  };
  // The closure reached a name whose closure is known: it goes on from
  // there, with that closure as its base.
  const auto restart = [&] {
    base = restartRow;
    const std::vector<int> sofar = closing.reached();
    closing.begin(sofar.data(), sofar.data() + sofar.size(), rows.bitsOf(base), onRightOf(base));
  };
  // finished: the closure has run to its end. It may stop earlier, once it
  // covers what it can of R (then closure * R is known whatever else it
  // would reach), but only a finished closure may be kept.
  if (base >= 0)
    closing.begin(w.data(), w.data() + w.size(), rows.bitsOf(base), onRightOf(base));
  else
    closing.begin(w.data(), w.data() + w.size());
  bool finished = closing.run(stop);
  std::size_t work = closing.work();
  if (!finished && restartRow >= 0 && found.size() < reachable) {
    restart();
    if (!cover(base)) finished = closing.run(stop);
    work += closing.work();
  }
  // A long closure of a single name is worth finishing and keeping.
  if (w.size() == 1 && work > t.keepPerName * c.schemas.length(at(r)) + t.keepFixed) {
    if (!finished) {
      if (restartRow >= 0 && base != restartRow) restart();
      closing.run([](int) { return false; });
    }
    caches.keepClosure(w[0], base, closing.reached());
  }
  for (int b : found)
    if (!inZ(b)) gain(b, watch);
  // What the closure reached after its stop was last asked.
  for (int b : closing.reached())
    if (inSchema.has(b) && !inZ(b)) gain(b, watch);
}

std::size_t growth::onRightOf(int row) {
  if (rowOnRight.size() <= at(row)) rowOnRight.resize(at(row) + 1, closer::notCounted);
  std::size_t& ids = rowOnRight[at(row)];
  if (ids == closer::notCounted) ids = closing.onRightIn(caches.rows().bitsOf(row));
  return ids;
}

template void growth::closeInside(int, int, unwatched&);
template void growth::closeInside(int, int, watched&);
