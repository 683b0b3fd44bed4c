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

#include "analysis.h"
#include "compiled.h"
#include "growth.h"
#include "ids.h"
#include "intrinsics.h"
#include "left_groups.h"
#include "preservation.h"
#include "reaching.h"
#include "schema_index.h"
#include "single_names.h"

namespace {

// 1. The dependencies that are neither trivial nor inside one schema, in
// their order. The lookups miss the caches; the one a few dependencies
// ahead is started while this one is answered. In two measurements of the
// analysis alone (fastest of 30 runs each), that took synthesis-100000
// from 47 and 98 ms to 40 and 76 ms, synthesis-200000 from 136 and 134 ms
// to 126 and 119 ms; on chain, star and random only the first showed a
// gain. Each union is made in one reused buffer: kept for all
// dependencies at once, the unions took a fifth of the memory of star
// 10^6 and most of the time of this step.
std::vector<int> notInOneSchema(const compiled& c, const schemaIndex& index,
                                const std::vector<int>& ds) {
  std::vector<int> rest, both;
  const std::size_t ahead = 8;
  for (std::size_t k = 0; k < ds.size(); ++k) {
    if (k + ahead < ds.size()) {
      const std::size_t e = at(ds[k + ahead]);
      index.prefetchUnion(c.lefts.begin(e), c.lefts.end(e), c.rights.begin(e), c.rights.end(e));
    }
    const std::size_t d = at(ds[k]);
    if (!index.holdsUnion(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                          both))
      rest.push_back(ds[k]);
  }
  return rest;
}

// The dependencies that are not trivial, in their order; when near is
// true, without those that a schema near the last one that held a
// dependency holds (tuning::tryRecentSchemas): that schema itself, or one
// of the next few after it that hold the dependency's first name. Where
// the schemas were made from the dependencies in order, the one a
// dependency lies in is the last one or a later one close by; the schemas
// of a name are ascending, so the next ones after the last are found by
// a binary search.
std::vector<int> notTrivial(const compiled& c, bool near) {
  std::vector<int> rest, both;
  int recent = noId;  // the schema that held the last dependency it was asked about
  const auto holds = [&](int r) {
    return schemaHoldsAll(c.schemas, at(r), both.data(), both.data() + both.size());
  };
  const auto nearby = [&] {
    if (recent != noId && holds(recent)) return true;
    const std::size_t first = at(both.front());
    const int* r = std::upper_bound(c.schemasOf.begin(first), c.schemasOf.end(first), recent);
    for (int tries = 0; tries < 4 && r != c.schemasOf.end(first); ++tries, ++r)
      if (holds(*r)) {
        recent = *r;
        return true;
      }
    return false;
  };
  for (std::size_t d = 0; d < c.lefts.size(); ++d) {
    if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
      continue;
    if (near) {
      both.clear();
      std::set_union(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                     std::back_inserter(both));
      if (nearby()) continue;
    }
    rest.push_back(static_cast<int>(d));
  }
  return rest;
}

}  // namespace

bool preserves(const compiled& c, const tuning& settings) {
  // 1. Trivial dependencies and those inside one schema pass.
  const bool near = settings.tryRecentSchemas && c.schemas.size() > settings.maskSchemas;
  std::vector<int> rest = notTrivial(c, near);
  const schemaIndex index(c, settings, near ? &rest : nullptr);
  rest = notInOneSchema(c, index, rest);

  // 2. Those that the kept Z of a shared name of their left side holds
  // pass one by one. The names worth sharing are counted over these
  // dependencies, before any grouping: where most left sides hold a key
  // (star 10^6), few dependencies are left to group.
  singleNameCaches caches(c, index, settings);
  caches.countHolders(c.lefts, rest.data(), rest.data() + rest.size());
  // The index from a name to the dependencies that wait on it, which only
  // closures need.
  const idLists waiting = invert(c.lefts, c.names);
  growth z(c, waiting, settings, caches);
  rest.erase(std::remove_if(rest.begin(), rest.end(),
                            [&](int d) {
                              const std::size_t e = at(d);
                              return reachedFromSharedName(c.lefts.begin(e), c.lefts.end(e),
                                                           c.rights.begin(e), c.rights.end(e),
                                                           caches, z);
                            }),
             rest.end());

  // 3. The others, grouped by left side, and Z once per group.
  const std::vector<std::uint32_t> bounds = groupByLeft(c.lefts, rest);
  const std::size_t groups = bounds.size() - 1;
  std::vector<int> firsts(groups);
  for (std::size_t g = 0; g < groups; ++g) firsts[g] = rest[bounds[g]];
  stampSet wanted(static_cast<std::size_t>(c.names));
  std::vector<int> want;
  const std::size_t ahead = 8;
  for (std::size_t g = 0; g < groups; ++g) {
    wanted.clear();
    want.clear();
    for (std::size_t k = bounds[g]; k < bounds[g + 1]; ++k) {
      // The members of a group lie anywhere among the dependencies: their
      // right sides are fetched a few members ahead, the start of each
      // list before the list.
      if (k + 2 * ahead < rest.size()) prefetchForRead(&c.rights.start[at(rest[k + 2 * ahead])]);
      if (k + ahead < rest.size()) prefetchForRead(c.rights.begin(at(rest[k + ahead])));
      const std::size_t d = at(rest[k]);
      for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
        if (wanted.add(*b)) want.push_back(*b);
    }
    const std::size_t x = at(firsts[g]);
    if (!reaches(c.lefts.begin(x), c.lefts.end(x), want, caches, z)) return false;
  }
  return true;
}

bool retain(set<set<std::string>> D, set<dependancy> F) {
  const compiled c = compile(D, F);
  // Only ids are used from here on: letting the strings go lowers the peak.
  D = set<set<std::string>>();
  F = set<dependancy>();
  return preserves(c, tuning{});
}
