#include "engine/reaching.h"

#include <algorithm>
#include <cstdint>

namespace {

// The page's inputs are small, and its code is kept small: there every
// shared Z keeps its row.
#ifdef __EMSCRIPTEN__
constexpr bool rowsWeighed = false;
#else
constexpr bool rowsWeighed = true;
#endif

// Keeps Z({a}) as z grew it, where a row pays; else a keeps the mark of
// beginReached, which the callers set before the growth.
int keepGrown(int a, singleNameCaches& caches, const growth& z) {
  if constexpr (rowsWeighed)
    if (!caches.rowPays(z.zCount(), [&]() -> const std::vector<int>& { return z.z(); }))
      return noRowLeft;
  return caches.keepReached(a, z.zWords(), z.zCount(), z.zJoinable());
}

// Grows and keeps Z of every shared name that a reaches in the reached
// graph and that reaches further, descendants before ancestors: each
// growth then absorbs the kept Z of the shared names after it instead of
// walking through them again. A name that reaches no further is passed
// over, its Z is what a growth through it adds anyway. Every name is looked
// at once in a test, whatever the order of the dependencies.
void keepSharedBelow(int a, singleNameCaches& caches, growth& z) {
  if (!caches.explore(a)) return;
  // The edges of every name lie back to back from those of name 0. Each
  // step of the path is where the next edge of its name to take lies, from
  // there: a chain of 10^5 names takes a word per name. The name of a step
  // is the head of the edge that the step below it took last (a for the
  // first).
  const int* const edges = caches.reachedFrom(0);
  const auto offsetOf = [&](const int* edge) { return static_cast<std::uint32_t>(edge - edges); };
  std::vector<std::uint32_t> path{offsetOf(caches.reachedFrom(a))};
  while (!path.empty()) {
    const int name = path.size() == 1 ? a : edges[path[path.size() - 2] - 1];
    std::uint32_t& next = path.back();
    if (edges + next != caches.reachedFromEnd(name)) {
      const int b = edges[next++];
      if (caches.explore(b)) path.push_back(offsetOf(caches.reachedFrom(b)));
      continue;
    }
    path.pop_back();
    if (name != a && caches.reachedFrom(name) != caches.reachedFromEnd(name) &&
        caches.worthSharing(name) && caches.reachedOf(name) == noId) {
      caches.beginReached(name);
      z.grow(&name, &name + 1, {}, true);
      keepGrown(name, caches, z);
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
  return keepGrown(a, caches, z);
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

namespace {

// Whether the bit set of words holds every id of [first, last).
bool holdsAll(const std::uint64_t* words, const int* first, const int* last) {
  for (; first != last; ++first)
    if (((words[at(*first) / 64] >> (at(*first) % 64)) & 1) == 0) return false;
  return true;
}

}  // namespace

bool reachedFromSharedName(const int* first, const int* last, const int* wantFirst,
                           const int* wantLast, singleNameCaches& caches, growth& z) {
  const bitRows& rows = caches.rows();
  // sharedKeptFirst, its first pass written out: a name whose Z is kept is
  // worth sharing, and its row is at hand. Most dependencies end here.
  bool unkept = false;
  for (const int* a = first; a != last; ++a) {
    const int row = caches.reachedOf(*a);
    if (row < 0)
      unkept = true;
    else if (holdsAll(rows.bitsOf(row), wantFirst, wantLast))
      return true;
  }
  if (!unkept) return false;
  for (const int* a = first; a != last; ++a)
    if (caches.reachedOf(*a) < 0 && caches.worthSharing(*a)) {
      const int row = reachedRow(*a, caches, z);
      if (row >= 0 && holdsAll(rows.bitsOf(row), wantFirst, wantLast)) return true;
    }
  return false;
}

void dropReachedFromSharedNames(const compiled& c, std::vector<int>& ds, singleNameCaches& caches,
                                growth& z) {
  std::size_t left = 0;
  for (const int d : ds) {
    const std::size_t e = at(d);
    if (!reachedFromSharedName(c.lefts.begin(e), c.lefts.end(e), c.rights.begin(e), c.rights.end(e),
                               caches, z))
      ds[left++] = d;
  }
  ds.resize(left);
}
