#include "engine/reaching.h"

#include <algorithm>

int reachedRow(int a, singleNameCaches& caches, growth& z) {
  const int row = caches.reachedOf(a);
  if (row != noId) return row;
  caches.beginReached(a);
  z.grow(&a, &a + 1, {}, true);
  return caches.keepReached(a, z.zWords());
}

bool reaches(const int* first, const int* last, const std::vector<int>& want,
             singleNameCaches& caches, growth& z) {
  const bitRows& rows = caches.rows();
  if (last - first == 1) {
    const int row = reachedRow(*first, caches, z);
    if (row < 0) return z.grow(first, last, want, false);  // no room; grow directly
    return std::all_of(want.begin(), want.end(), [&](int b) { return rows.has(row, b); });
  }
  // Lower bounds from the single names that several left sides share.
  std::vector<int> open = want;
  for (const int* a = first; a != last; ++a) {
    if (!caches.worthSharing(*a)) continue;
    const int row = reachedRow(*a, caches, z);
    if (row < 0) continue;
    open.erase(std::remove_if(open.begin(), open.end(), [&](int b) { return rows.has(row, b); }),
               open.end());
    if (open.empty()) return true;
  }
  return z.grow(first, last, want, false);
}

bool reachedFromSharedName(const int* first, const int* last, const int* wantFirst,
                           const int* wantLast, singleNameCaches& caches, growth& z) {
  const bitRows& rows = caches.rows();
  for (const int* a = first; a != last; ++a) {
    if (!caches.worthSharing(*a)) continue;
    const int row = reachedRow(*a, caches, z);
    if (row >= 0 && std::all_of(wantFirst, wantLast, [&](int b) { return rows.has(row, b); }))
      return true;
  }
  return false;
}

void dropReachedFromSharedNames(const compiled& c, std::vector<int>& ds, singleNameCaches& caches,
                                growth& z) {
  ds.erase(std::remove_if(ds.begin(), ds.end(),
                          [&](int d) {
                            const std::size_t e = at(d);
                            return reachedFromSharedName(c.lefts.begin(e), c.lefts.end(e),
                                                         c.rights.begin(e), c.rights.end(e), caches,
                                                         z);
                          }),
           ds.end());
}
