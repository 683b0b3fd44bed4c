#include "engine/reaching.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Grows and keeps Z of every shared name that a reaches in the reached
// graph and that reaches further, descendants before ancestors: each
// growth then absorbs the kept Z of the shared names after it instead of
// walking through them again. A name that reaches no further is passed
// over, its Z is what a growth through it adds anyway. Every name is looked
// at once in a test, whatever the order of the dependencies.
void keepSharedBelow(int a, singleNameCaches& caches, growth& z) {
  if (!caches.explore(a)) return;
  // Each step of the path: a name and how many of its edges are taken.
  std::vector<std::pair<int, std::uint32_t>> path{{a, 0}};
  while (!path.empty()) {
    auto& [name, taken] = path.back();
    const int* next = caches.reachedFrom(name) + taken;
    if (next != caches.reachedFromEnd(name)) {
      ++taken;
      if (caches.explore(*next)) path.push_back({*next, 0});
      continue;
    }
    const int done = name;
    path.pop_back();
    if (done != a && caches.reachedFrom(done) != caches.reachedFromEnd(done) &&
        caches.worthSharing(done) && caches.reachedOf(done) == noId) {
      caches.beginReached(done);
      z.grow(&done, &done + 1, {}, true);
      caches.keepReached(done, z.zWords());
    }
  }
}

// Calls f with the names of [first, last) that are worth sharing, those
// whose Z is kept first, until f returns true; true when it did.
template <typename F>
bool sharedKeptFirst(const int* first, const int* last, singleNameCaches& caches, F f) {
  for (int pass = 0; pass < 2; ++pass)
    for (const int* a = first; a != last; ++a)
      if ((caches.reachedOf(*a) >= 0) == (pass == 0) && caches.worthSharing(*a) && f(*a))
        return true;
  return false;
}

}  // namespace

int reachedRow(int a, singleNameCaches& caches, growth& z) {
  const int row = caches.reachedOf(a);
  if (row != noId) return row;
  keepSharedBelow(a, caches, z);
  if (caches.reachedOf(a) != noId) return caches.reachedOf(a);  // a cycle back to a
  caches.beginReached(a);
  z.grow(&a, &a + 1, {}, true);
  return caches.keepReached(a, z.zWords());
}

bool reaches(const int* first, const int* last, const std::vector<int>& want,
             singleNameCaches& caches, growth& z) {
  const bitRows& rows = caches.rows();
  if (last - first == 1) {
    // A name that is not shared grows only as far as want, from the kept Z
    // of the shared names after it.
    if (!caches.worthSharing(*first)) {
      keepSharedBelow(*first, caches, z);
      return z.grow(first, last, want, false);
    }
    const int row = reachedRow(*first, caches, z);
    if (row < 0) return z.grow(first, last, want, false);  // no room; grow directly
    return std::all_of(want.begin(), want.end(), [&](int b) { return rows.has(row, b); });
  }
  // Lower bounds from the single names that several left sides share.
  std::vector<int> open = want;
  if (sharedKeptFirst(first, last, caches, [&](int a) {
        const int row = reachedRow(a, caches, z);
        if (row < 0) return false;
        open.erase(
            std::remove_if(open.begin(), open.end(), [&](int b) { return rows.has(row, b); }),
            open.end());
        return open.empty();
      }))
    return true;
  return z.grow(first, last, want, false);
}

bool reachedFromSharedName(const int* first, const int* last, const int* wantFirst,
                           const int* wantLast, singleNameCaches& caches, growth& z) {
  const bitRows& rows = caches.rows();
  return sharedKeptFirst(first, last, caches, [&](int a) {
    const int row = reachedRow(a, caches, z);
    return row >= 0 && std::all_of(wantFirst, wantLast, [&](int b) { return rows.has(row, b); });
  });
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
