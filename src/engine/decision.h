// The dependency-preservation test on the compiled form of its input,
// written once for the test and for whoever wants to know more of how it
// decided (the explanation): a recorder type says what it wants told, and
// its flags, known when the code is compiled, cost the test alone nothing.
//
// For a left side X, the names that the projections of F onto the schemas
// determine from X form the smallest Z with X in Z and, for every schema R,
// closure(Z * R) * R in Z (growth.h). Z depends only on X, and it only
// grows with X. The test therefore
//  1. passes at once every dependency that is trivial or whose names all
//     lie in one schema (that schema alone derives it; schema_index.h);
//  2. passes every dependency whose right side lies in Z of a single name
//     of its left side: Z({a}) lies inside Z(X) for every X that holds a,
//     and is grown once and kept (single_names.h) when several left sides
//     hold a's component;
//  3. groups the others by left side (left_groups.h) and grows Z once per
//     group, from the kept Z of its shared names, stopping when every right
//     side of the group is inside.
// The verdict does not depend on the order in which dependencies are
// examined, so the cheap ones go first.
//
// A recorder R has
//   static constexpr bool goesOn: every group is decided, where the test
//     alone stops at the first loss;
//   static constexpr bool tellsSchema: the least schema that holds each
//     dependency inside one is told (step 1 then asks the index about
//     every dependency, without the nearby-schema shortcut);
//   static constexpr bool tellsKept: the groups whose dependencies are all
//     kept are told, each decided by its Z (no step 2), in one part, the
//     shared names counted once per distinct left side;
//   void asked(std::vector<int>& ds): ds lists the dependencies left after
//     step 1; the recorder may remove those it need not hear of (repeats);
//   void inside(int d, int schema) when tellsSchema;
//   void lost(const int* first, const int* last, const std::vector<int>&
//     want, singleNameCaches&, growth& z) when goesOn: the group
//     [first, last) of one left side misses some of want, the ids of its
//     right sides; z holds its whole Z;
//   void kept(same arguments) when tellsKept: z has grown towards want;
//   void decided(singleNameCaches&, growth&) once every group is decided.
#ifndef FDPRESERVE_DECISION_H
#define FDPRESERVE_DECISION_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "base/intrinsics.h"
#include "engine/growth.h"
#include "engine/inside_one_schema.h"
#include "engine/left_groups.h"
#include "engine/reaching.h"
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "engine/tuning.h"
#include "text/compiled.h"

namespace decision {

// The page's build finds the trivial dependencies in a walk of their own
// (notTrivial): its inputs are small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool oneWalkBuiltIn = false;
#else
constexpr bool oneWalkBuiltIn = true;
#endif

// 1 for the recorder: of before (not trivial, ascending), those that are
// not in after (in no schema, ascending) lie inside one; told with the
// least schema that holds them.
template <typename R>
void tellInside(const compiled& c, const schemaIndex& index, const std::vector<int>& before,
                const std::vector<int>& after, R& r) {
  std::vector<int> both;
  std::size_t k = 0;
  for (const int d : before) {
    if (k < after.size() && after[k] == d) {
      ++k;
      continue;
    }
    const std::size_t e = at(d);
    unionOf(c.lefts.begin(e), c.lefts.end(e), c.rights.begin(e), c.rights.end(e), both);
    r.inside(d, index.firstHolding(both.data(), both.data() + both.size()));
  }
}

// 3. Whether every dependency of ds is kept, grouped by left side: Z once
// per group. When every one is told, ds is grouped already and grouped
// holds the bounds of its groups (taken).
template <typename R>
bool keptByGroups(const compiled& c, std::vector<int>& ds, singleNameCaches& caches, growth& z,
                  narrowStampSet& wanted, std::vector<int>& want, R& r,
                  std::vector<std::uint32_t>& grouped) {
  std::vector<std::uint32_t> bounds;
  if constexpr (R::tellsKept)
    bounds = std::move(grouped);
  else
    bounds = groupByLeft(c.lefts, ds);
  const std::size_t groups = bounds.size() - 1;
  const std::size_t ahead = 8;
  bool all = true;
  for (std::size_t g = 0; g < groups; ++g) {
    wanted.clear();
    want.clear();
    for (std::size_t k = bounds[g]; k < bounds[g + 1]; ++k) {
      // The members of a group lie anywhere among the dependencies: their
      // right sides are fetched a few members ahead, the start of each
      // list before the list.
      if (k + 2 * ahead < ds.size()) prefetchForRead(&c.rights.start[at(ds[k + 2 * ahead])]);
      if (k + ahead < ds.size()) prefetchForRead(c.rights.begin(at(ds[k + ahead])));
      const std::size_t d = at(ds[k]);
      for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
        if (wanted.add(*b)) want.push_back(*b);
    }
    const std::size_t x = at(ds[bounds[g]]);
    const int* first = ds.data() + bounds[g];
    const int* last = ds.data() + bounds[g + 1];
    if (reaches(c.lefts.begin(x), c.lefts.end(x), want, caches, z)) {
      if constexpr (R::tellsKept) r.kept(first, last, want, caches, z);
      continue;
    }
    if constexpr (!R::goesOn) return false;
    all = false;
    z.grow(c.lefts.begin(x), c.lefts.end(x), {}, true);
    r.lost(first, last, want, caches, z);
  }
  return all;
}

// True when the decomposition compiled into c preserves its dependencies;
// r is told what it asks for.
template <typename R>
bool decide(const compiled& c, const tuning& settings, R& r) {
  // 1. Trivial dependencies and those inside one schema pass.
  // The trivial ones are found first where the nearby schemas are looked
  // at, or where those inside one are told; else in the same walk.
  const bool near = !R::tellsSchema && looksNearby(c, settings);
  const bool twoWalks = R::tellsSchema || near || !oneWalkBuiltIn;
  std::vector<int> rest;
  if (twoWalks) rest = notTrivial(c, near, settings);
  std::optional<schemaIndex> index(std::in_place, c, settings, near ? &rest : nullptr,
                                   R::tellsSchema);
  std::vector<int> held =
      twoWalks ? notInOneSchema(c, *index, rest) : neitherTrivialNorInOneSchema(c, *index);
  if constexpr (R::tellsSchema) tellInside(c, *index, rest, held, r);
  rest = std::move(held);  // frees the list before step 1
  // Step 2 asks the index about pairs only, which no record answers: their
  // room goes back for the caches.
  index->dropRecords();

  // The names worth sharing are counted over all the dependencies left,
  // before any grouping.
  // The caches reset the index once they have asked it: not asked again.
  singleNameCaches caches(c, index, settings, &rest);
  r.asked(rest);
  // When every one is told, they are grouped once, here, and the groups
  // kept for step 3: grouping them again there would hash them again
  // beside the growth's lists.
  std::vector<std::uint32_t> grouped;
  if constexpr (R::tellsKept) grouped = groupByLeft(c.lefts, rest);
  caches.countHolders(c.lefts, rest.data(), rest.data() + rest.size());
  // The index from a name to the dependencies that wait on it, which only
  // closures need.
  const idLists waiting = invert(c.lefts, c.names);
  growth z(c, waiting, settings, caches);
  narrowStampSet wanted(static_cast<std::size_t>(c.names));
  std::vector<int> want, part;
  bool all = true;
  // 2 and 3, a part of the dependencies at a time, each part twice the size
  // of the one before (tuning::firstPart): a dependency lost near the start
  // ends the test before the Z of every shared name is grown.
  const std::size_t firstPart = R::tellsKept ? rest.size() : settings.firstPart;
  for (std::size_t first = 0, size = std::max<std::size_t>(1, firstPart); first < rest.size();
       first += size, size *= 2) {
    const std::size_t end = first + std::min(size, rest.size() - first);
    // A part that is all of them (always, when every one is told) takes
    // the list itself rather than a copy beside it.
    if (first == 0 && end == rest.size())
      part.swap(rest);
    else
      part.assign(rest.begin() + static_cast<std::ptrdiff_t>(first),
                  rest.begin() + static_cast<std::ptrdiff_t>(end));
    // 2. Those that the kept Z of a shared name of their left side holds
    // pass one by one: where most left sides hold a key (a star schema), few
    // dependencies are left to group.
    if constexpr (!R::tellsKept) dropReachedFromSharedNames(c, part, caches, z);
    if (!keptByGroups(c, part, caches, z, wanted, want, r, grouped)) {
      if constexpr (!R::goesOn) return false;
      all = false;
    }
  }
  // The parts are not asked again: their room goes back before the
  // recorder's last word, which may still take much (the explanation
  // derives there).
  if constexpr (R::tellsKept) std::vector<int>().swap(part);
  r.decided(caches, z);
  return all;
}

}  // namespace decision

#endif  // FDPRESERVE_DECISION_H
