#include "engine/schema_index.h"

#include <algorithm>
#include <iterator>

#include "base/intrinsics.h"
#include "base/probe.h"

schemaIndex::schemaIndex(const compiled& source, const tuning& settings,
                         const std::vector<int>* asked, bool leastAsked)
    : c(source) {
  const std::size_t schemas = c.schemas.size();
  const std::size_t names = static_cast<std::size_t>(c.names);
  const std::size_t maskWords = (schemas + 63) / 64;
  if (schemas == 0) return;
#ifndef __EMSCRIPTEN__
  for (std::size_t r = 0; r < schemas; ++r) widest = std::max(widest, c.schemas.length(r));
#endif
  if (schemas <= settings.maskSchemas && names * maskWords <= settings.maskWordsBudget) {
    fillMasks(maskWords, settings);
    return;
  }
  // A slot for every pair of names where they are few, found by its place
  // instead of by probing: no larger than a table of the pairs asked about
  // once most pairs are asked about, and each walked pair costs one read.
  const std::size_t ids = c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
  // In 64 bits: the pairs of many names overflow a 32-bit size_t.
  const std::uint64_t pairsOfNames =
      static_cast<std::uint64_t>(names) * (static_cast<std::uint64_t>(names) - 1) / 2;
  const std::uint64_t densePairs =
      static_cast<std::uint64_t>(settings.densePairsPerId) * ids + settings.densePairsFixed;
  dense = names >= 2 && pairsOfNames <= densePairs;
  const std::vector<bool> large = largeOnesOf(c, settings);
  largeOnes = largeSchemas(c, large, settings);
  largeFirst = largeOnes.masked() && largeHoldMost(asked, settings);
  const std::size_t declared = declarePairs(asked, asked != nullptr || !leastAsked, settings);
  placePairs(large, declared);
  fillNameBits(large);
  // A record costs a copy of its schema's names, which pays only where
  // questions of three names or more (those of two are answered by their
  // slot) reach the small schemas at least recordQuestionsPerSchema times
  // as often as there are schemas: not where the masks of the large
  // schemas are asked first, nor where most dependencies were held by a
  // schema near the one before.
  if (schemaRecordsBuiltIn && !largeFirst &&
      widerQuestions / schemas >= settings.recordQuestionsPerSchema)
    records.fill(c, large, settings);
}

// The page's build reads every word of the masks: its inputs are small, and
// its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool maskSummaryBuiltIn = false;
#else
constexpr bool maskSummaryBuiltIn = true;
#endif

void schemaIndex::fillMasks(std::size_t maskWords, const tuning& settings) {
  words = maskWords;
  masks.assign(static_cast<std::size_t>(c.names) * words, 0);
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
      masks[static_cast<std::size_t>(*a) * words + r / 64] |= std::uint64_t{1} << (r % 64);
  if (!maskSummaryBuiltIn || words < settings.maskSummaryWords) return;
  wordsOf.assign(static_cast<std::size_t>(c.names), 0);
  for (std::size_t a = 0; a < wordsOf.size(); ++a)
    for (std::size_t w = 0; w < words; ++w)
      if (masks[a * words + w] != 0) wordsOf[a] |= std::uint32_t{1} << (w % 32);
}

void schemaIndex::prefetchFirstPair(const int* a, const int* aEnd, const int* b,
                                    const int* bEnd) const {
  // The first two ids of the union, as a merge finds them.
  int two[2];
  int found = 0;
  while (found < 2 && (a != aEnd || b != bEnd)) {
    if (b == bEnd || (a != aEnd && *a < *b)) {
      two[found++] = *a++;
    } else {
      if (a != aEnd && *a == *b) ++a;
      two[found++] = *b++;
    }
  }
  if (found < 2) return;
  if (!dense) {
    prefetchForRead(&table[static_cast<std::size_t>(mix(pairKey(two[0], two[1]))) & mask]);
  } else if (placed(pairPlace(two[0], two[1]))) {
    prefetchForRead(&table[rankOf(pairPlace(two[0], two[1]))]);
  }
}

// A name on both sides only ands its mask in twice. With stopEarly, the
// words of a name are not read once the others leave nothing.
template <bool summarized, bool stopEarly>
int schemaIndex::leastInMasks(const int* a, const int* aEnd, const int* b, const int* bEnd) const {
  std::uint32_t wanted = ~std::uint32_t{0};
  if (summarized) {
    for (const int* x = a; x != aEnd; ++x) wanted &= wordsOf[static_cast<std::size_t>(*x)];
    for (const int* x = b; x != bEnd; ++x) wanted &= wordsOf[static_cast<std::size_t>(*x)];
    if (wanted == 0) return noId;
  }
  for (std::size_t w = 0; w < words; ++w) {
    if (summarized && ((wanted >> (w % 32)) & 1) == 0) continue;
    std::uint64_t common = ~std::uint64_t{0};
    for (const int* x = a; x != aEnd && (!stopEarly || common != 0); ++x)
      common &= masks[static_cast<std::size_t>(*x) * words + w];
    for (const int* x = b; x != bEnd && (!stopEarly || common != 0); ++x)
      common &= masks[static_cast<std::size_t>(*x) * words + w];
    if (common != 0)
      return static_cast<int>(64 * w + static_cast<std::size_t>(lowestSetBit(common)));
  }
  return noId;
}

std::size_t schemaIndex::find(std::uint64_t key) const {
  return probe(mix(key), mask,
               [&](std::size_t i) { return table[i].key == empty || table[i].key == key; });
}

int schemaIndex::anyHoldingUnion(const int* a, const int* aEnd, const int* b, const int* bEnd,
                                 std::vector<int>& both) const {
  if (wider(std::max(aEnd - a, bEnd - b))) return noId;
  if (words > 0 && (aEnd - a) + (bEnd - b) >= 2)
    return !maskSummaryBuiltIn || wordsOf.empty() ? leastInMasks<false, false>(a, aEnd, b, bEnd)
                                                  : leastInMasks<true, false>(a, aEnd, b, bEnd);
  unionOf(a, aEnd, b, bEnd, both);
  return anyHolding(both.data(), both.data() + both.size());
}

int schemaIndex::firstHolding(const int* first, const int* last) const {
  if (c.schemas.size() == 0 || wider(last - first)) return noId;
  if (first == last) return 0;
  if (last - first == 1)
    return c.schemasOf.length(static_cast<std::size_t>(*first)) > 0
               ? *c.schemasOf.begin(static_cast<std::size_t>(*first))
               : noId;
  if (words > 0)
    return !maskSummaryBuiltIn || wordsOf.empty()
               ? leastInMasks<false, true>(first, last, last, last)
               : leastInMasks<true, true>(first, last, last, last);

  // The small schemas first, through the pair table: where they hold the
  // names, the large ones are asked only about schemas before that one.
  const int small = firstSmallHolding(first, last);
  if (small == undeclared) return firstOfEach(first, last);
  const int found = largeOnes.firstHolding(first, last, small);
  return found != noId ? found : small;
}

// Any schema will do: where the large schemas hold most questions, their
// masks, a few words per name, are asked before the slot of a pair, whose
// schemas miss the caches.
int schemaIndex::anyHolding(const int* first, const int* last) const {
  if (c.schemas.size() == 0 || wider(last - first)) return noId;
  if (words > 0 || last - first < 2) return firstHolding(first, last);
  if (largeFirst) {
    const int large = largeOnes.firstHolding(first, last, noId);
    if (large != noId) return large;
  }
  const int small = firstSmallHolding(first, last);
  if (small == undeclared) return firstOfEach(first, last);
  if (small != noId || largeFirst) return small;
  return largeOnes.firstHolding(first, last, noId);
}

// Every schema that holds all of them holds the first pair. When that pair
// is widely shared, the least shared of the consecutive pairs gives fewer
// schemas to check. A question about a pair that no dependency holds has
// no slot: undeclared.
int schemaIndex::firstSmallHolding(const int* first, const int* last) const {
  if (!declared(first[0], first[1])) return undeclared;
  const slot* best = &table[slotOf(first[0], first[1])];
  for (const int* a = first + 1; best->count > 4 && a + 1 != last; ++a) {
    if (!declared(a[0], a[1])) return undeclared;
    const slot& candidate = table[slotOf(a[0], a[1])];
    if (candidate.count < best->count) best = &candidate;
  }
  if (last - first == 2) return best->count > 0 ? schemaOf(*best, 0) : noId;
  std::uint32_t wanted = 0;
  for (const int* a = first; a != last; ++a) wanted |= nameBit(*a);
  for (std::uint32_t i = 0; i < best->count; ++i) {
    const int r = schemaOf(*best, i);
    // Each schema in a pair's slot holds the pair.
    if ((namesOf[static_cast<std::size_t>(r)] & wanted) == wanted && smallHolds(r, first, last))
      return r;
  }
  return noId;
}

int schemaIndex::firstOfEach(const int* first, const int* last) const {
  const int* rarest = first;
  for (const int* a = first; a != last; ++a)
    if (c.schemasOf.length(static_cast<std::size_t>(*a)) <
        c.schemasOf.length(static_cast<std::size_t>(*rarest)))
      rarest = a;
  const std::size_t s = static_cast<std::size_t>(*rarest);
  for (const int* r = c.schemasOf.begin(s); r != c.schemasOf.end(s); ++r)
    if (schemaHolds(*r, first, last)) return *r;
  return noId;
}
