// The dependency-preservation test on the compiled form of its input.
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
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/ids.h"
#include "base/intrinsics.h"
#include "engine/growth.h"
#include "engine/inside_one_schema.h"
#include "engine/left_groups.h"
#include "engine/preservation.h"
#include "engine/reaching.h"
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "text/compiled.h"

namespace {

// 3. Whether every dependency of ds is kept, grouped by left side: Z once
// per group.
bool keptByGroups(const compiled& c, std::vector<int>& ds, singleNameCaches& caches, growth& z,
                  stampSet& wanted, std::vector<int>& want) {
  const std::vector<std::uint32_t> bounds = groupByLeft(c.lefts, ds);
  const std::size_t groups = bounds.size() - 1;
  const std::size_t ahead = 8;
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
    if (!reaches(c.lefts.begin(x), c.lefts.end(x), want, caches, z)) return false;
  }
  return true;
}

}  // namespace

bool preserves(const compiled& c, const tuning& settings) {
  // 1. Trivial dependencies and those inside one schema pass.
  const bool near = looksNearby(c, settings);
  std::vector<int> rest = notTrivial(c, near);
  const schemaIndex index(c, settings, near ? &rest : nullptr);
  rest = notInOneSchema(c, index, rest);

  // The names worth sharing are counted over all the dependencies left,
  // before any grouping.
  singleNameCaches caches(c, index, settings, &rest);
  caches.countHolders(c.lefts, rest.data(), rest.data() + rest.size());
  // The index from a name to the dependencies that wait on it, which only
  // closures need.
  const idLists waiting = invert(c.lefts, c.names);
  growth z(c, waiting, settings, caches);
  stampSet wanted(static_cast<std::size_t>(c.names));
  std::vector<int> want, part;
  // 2 and 3, a part of the dependencies at a time, each part twice the size
  // of the one before (tuning::firstPart): a dependency lost near the start
  // ends the test before the Z of every shared name is grown.
  for (std::size_t first = 0, size = std::max<std::size_t>(1, settings.firstPart);
       first < rest.size(); first += size, size *= 2) {
    const std::size_t end = first + std::min(size, rest.size() - first);
    part.assign(rest.begin() + static_cast<std::ptrdiff_t>(first),
                rest.begin() + static_cast<std::ptrdiff_t>(end));
    // 2. Those that the kept Z of a shared name of their left side holds
    // pass one by one: where most left sides hold a key (a star schema), few
    // dependencies are left to group.
    dropReachedFromSharedNames(c, part, caches, z);
    if (!keptByGroups(c, part, caches, z, wanted, want)) return false;
  }
  return true;
}
