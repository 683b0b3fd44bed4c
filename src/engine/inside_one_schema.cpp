#include "engine/inside_one_schema.h"

#include <algorithm>
#include <iterator>

#include "base/ids.h"

namespace {

// Whether lists d and e of lists hold the same ids.
bool sameList(const idLists& lists, std::size_t d, std::size_t e) {
  return std::equal(lists.begin(d), lists.end(d), lists.begin(e), lists.end(e));
}

// Where the schemas were made from the dependencies in order, the one a
// dependency lies in is the last one that held one or a later one close
// by; the schemas of a name are ascending, so the next ones after the last
// are found by a binary search.
class nearbyLook {
 public:
  explicit nearbyLook(const compiled& source) : c(source) {}
  // Whether that schema, or one of the next few after it that hold the
  // first of the sorted distinct ids both, holds all of both.
  bool holds(const std::vector<int>& both) {
    const auto holdsBoth = [&](int r) {
      return schemaHoldsAll(c.schemas, at(r), both.data(), both.data() + both.size());
    };
    if (recent != noId && holdsBoth(recent)) return true;
    const std::size_t first = at(both.front());
    const int* r = std::upper_bound(c.schemasOf.begin(first), c.schemasOf.end(first), recent);
    for (int tries = 0; tries < 4 && r != c.schemasOf.end(first); ++tries, ++r)
      if (holdsBoth(*r)) {
        recent = *r;
        return true;
      }
    return false;
  }

 private:
  const compiled& c;
  int recent = noId;  // the schema that held the last dependency it was asked about
};

}  // namespace

// The look pays only where the schemas come in the order of the
// dependencies; where they come in another, each look misses the caches
// and finds nothing, and the walk of its own costs more than the few
// misses that look after a run of them: a sample of the first
// dependencies that are not trivial decides.
// The page's build looks nearby without a sample: its inputs are small,
// and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool nearbySampled = false;
#else
constexpr bool nearbySampled = true;
#endif

bool looksNearby(const compiled& c, const tuning& settings) {
  if (!settings.tryRecentSchemas || c.schemas.size() <= settings.maskSchemas) return false;
  if (!nearbySampled) return true;
  nearbyLook look(c);
  std::vector<int> both;
  std::size_t sampled = 0, held = 0;
  for (std::size_t d = 0; d < c.lefts.size() && sampled < settings.nearbySample; ++d) {
    if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
      continue;
    unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
    ++sampled;
    held += look.holds(both);
  }
  return 100 * held >= settings.nearbyKeepPercent * sampled;
}

namespace {

// notInOneSchema; with recall, a dependency of the same left side as the
// one before is first checked against the schema that held that one. With
// every, ds is not read: every dependency is asked about, the trivial ones
// passed over first.
template <bool recall, bool every>
std::vector<int> notHeld(const compiled& c, const schemaIndex& index, const std::vector<int>& ds) {
  std::vector<int> rest, both;
  const std::size_t asked = every ? c.lefts.size() : ds.size();
  rest.reserve(asked);
  const std::size_t ahead = 8;
  const auto dependency = [&](std::size_t k) { return every ? k : at(ds[k]); };
  int held = noId;       // the schema that held the dependency before, or noId
  std::size_t last = 0;  // the dependency before, asked about
  for (std::size_t k = 0; k < asked; ++k) {
    if (k + ahead < asked) {
      const std::size_t e = dependency(k + ahead);
      index.prefetchUnion(c.lefts.begin(e), c.lefts.end(e), c.rights.begin(e), c.rights.end(e));
    }
    const std::size_t d = dependency(k);
    if (every &&
        std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
      continue;
    const std::size_t before = last;
    last = d;
    if (recall && held != noId && index.small(held) && sameList(c.lefts, before, d) &&
        index.smallHolds(held, c.rights.begin(d), c.rights.end(d)))
      continue;
    held = index.anyHoldingUnion(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d),
                                 c.rights.end(d), both);
    if (held == noId) rest.push_back(static_cast<int>(d));
  }
  return rest;
}

}  // namespace

// The lookups miss the caches; the one a few dependencies ahead is started
// while this one is answered, which pays where the schemas are many
// (synthesis; bench/RESULTS.md, History). Each union is made in one reused
// buffer (none for the bit masks): unions kept for all dependencies at
// once would hold every dependency's names a second time. Dependencies of
// one left side often come together and lie in one schema (as synthesis
// makes them): the schema that held the one before holds this left side,
// and its list is in the caches; the bit masks answer at less cost.
std::vector<int> notInOneSchema(const compiled& c, const schemaIndex& index,
                                const std::vector<int>& ds) {
  return index.masked() ? notHeld<false, false>(c, index, ds) : notHeld<true, false>(c, index, ds);
}

// One walk over the dependencies instead of two (notTrivial, then
// notInOneSchema): the lists of every dependency are read once, and no list
// of the dependencies that are not trivial is made.
std::vector<int> neitherTrivialNorInOneSchema(const compiled& c, const schemaIndex& index) {
  const std::vector<int> none;
  return index.masked() ? notHeld<false, true>(c, index, none)
                        : notHeld<true, true>(c, index, none);
}

// Where the schemas come in another order than the dependencies, each
// look misses the caches for nothing: after a run of misses, only one
// dependency in every few is looked at nearby, until one is held there
// again.
std::vector<int> notTrivial(const compiled& c, bool near, const tuning& settings) {
  std::vector<int> rest, both;
  rest.reserve(c.lefts.size());
  nearbyLook look(c);
  std::size_t misses = 0;  // in a row
  std::size_t phase = 0;   // misses % nearbyRestEvery, without a division per dependency
  for (std::size_t d = 0; d < c.lefts.size(); ++d) {
    if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
      continue;
    if (near && (misses < settings.nearbyMissesInARow || phase == 0)) {
      unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
      if (look.holds(both)) {
        misses = phase = 0;
        continue;
      }
    }
    ++misses;
    if (near && ++phase == settings.nearbyRestEvery) phase = 0;
    rest.push_back(static_cast<int>(d));
  }
  return rest;
}
