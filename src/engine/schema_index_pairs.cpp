// How the schema index is made from its pairs: which schemas are too large
// for the pair table, and the small schemas that hold each pair that
// questions will be about (schema_index_declare.cpp), in one walk over
// their pairs.
#include <algorithm>
#include <deque>
#include <iterator>

#include "base/intrinsics.h"
#include "base/probe.h"
#include "engine/schema_index.h"

namespace {

// The largest schema size such that the pairs of all schemas of that size
// or smaller fit in budget (0 when none do); sizes are the schemas',
// ascending.
std::size_t pairLimit(const std::vector<std::size_t>& sizes, std::size_t budget) {
  std::size_t limit = 0, pairs = 0;
  for (std::size_t i = 0; i < sizes.size();) {
    const std::size_t s = sizes[i];
    std::size_t more = 0;
    for (; i < sizes.size() && sizes[i] == s; ++i) more += s < 2 ? 0 : s * (s - 1) / 2;
    if (pairs + more > budget) break;
    pairs += more;
    limit = s;
  }
  return limit;
}

// limit, lowered so that the widest schemas of at least wideNames names
// whose pairs fit also go to the masks of the large schemas, as long as
// there are at most wideSchemas large schemas in all (a size is taken
// whole or not at all). A schema of s names has s (s - 1) / 2 pairs, each
// a probe of the table when the index is made and one more schema to pass
// over in its slot when asked; in the masks it costs s bits, and a
// question a few words per name.
std::size_t maskWideSchemas(const std::vector<std::size_t>& sizes, std::size_t limit,
                            const tuning& settings) {
  std::size_t i =
      static_cast<std::size_t>(std::upper_bound(sizes.begin(), sizes.end(), limit) - sizes.begin());
  std::size_t large = sizes.size() - i;
  while (i > 0) {
    const std::size_t s = sizes[i - 1];
    if (s < settings.wideNames || s < 2) break;
    const std::size_t from = static_cast<std::size_t>(
        std::lower_bound(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(i), s) -
        sizes.begin());
    if (large + (i - from) > settings.wideSchemas) break;
    large += i - from;
    i = from;
    limit = s - 1;
  }
  return limit;
}

}  // namespace

std::vector<bool> schemaIndex::largeOnesOf(const compiled& c, const tuning& settings) {
  // The pairs of the smaller schemas are walked once, within a budget
  // linear in the input: the schemas up to the largest size whose schemas
  // all fit, together with every smaller one (a size is taken whole or not
  // at all). Larger schemas are asked through large_schemas.h.
  // The sizes in ascending order, counted: no size exceeds the names.
  const std::size_t schemas = c.schemas.size();
  std::vector<std::size_t> sizes(schemas);
  {
    std::vector<std::uint32_t> ofSize(static_cast<std::size_t>(c.names) + 1, 0);
    for (std::size_t r = 0; r < schemas; ++r) ++ofSize[c.schemas.length(r)];
    std::size_t k = 0;
    for (std::size_t size = 0; size < ofSize.size(); ++size)
      for (std::uint32_t n = 0; n < ofSize[size]; ++n) sizes[k++] = size;
  }
  const std::size_t limit = maskWideSchemas(
      sizes,
      pairLimit(sizes, settings.pairsPerMember * c.schemas.items.size() + settings.pairsFixed),
      settings);
  std::vector<bool> large(schemas);
  for (std::size_t r = 0; r < schemas; ++r) large[r] = c.schemas.length(r) > limit;
  return large;
}

bool schemaIndex::largeHoldMost(const std::vector<int>* asked, const tuning& settings) const {
  const std::size_t all = asked != nullptr ? asked->size() : c.lefts.size();
  const std::size_t sample = std::min(all, settings.largeFirstSample);
  std::size_t held = 0;
  std::vector<int> both;
  for (std::size_t k = 0; k < sample; ++k) {
    const std::size_t d = asked != nullptr ? at((*asked)[k]) : k;
    unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
    held += largeOnes.firstHolding(both.data(), both.data() + both.size(), noId) != noId;
  }
  return 100 * held >= settings.largeFirstPercent * sample;
}

void schemaIndex::fillNameBits(const std::vector<bool>& large) {
  namesOf.assign(c.schemas.size(), 0);
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (!large[r])
      for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a) namesOf[r] |= nameBit(*a);
}

void schemaIndex::placePairs(const std::vector<bool>& large, std::size_t declared) {
  // A filter in front of a table that probes: a bit per pair hashed to
  // it, eight bits or more per declared pair, so that most pairs of the
  // schemas that are not declared are passed over without a probe of the
  // table. It is a sixteenth of the table's size and is read where the
  // table would miss the caches; a bit mask of partners per name filled up
  // where names take part in many dependencies. A dense table has its bits
  // of declared pairs instead.
  std::size_t filterBits = 64;
  while (!dense && filterBits < 8 * declared) filterBits *= 2;
  std::vector<std::uint64_t> filter(dense ? 0 : filterBits / 64, 0);
  const auto filterBit = [&](std::uint64_t key) {
    return static_cast<std::size_t>(mix(key) >> 32) & (filterBits - 1);
  };
  if (!dense)
    for (const slot& t : table)
      if (t.key != empty) {
        const std::size_t bit = filterBit(t.key);
        filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
      }
  const auto declaredSlot = [&](int a, int b) -> std::size_t {
    if (dense) {
      const std::size_t place = pairPlace(a, b);
      return placed(place) ? rankOf(place) : table.size();
    }
    const std::uint64_t key = pairKey(a, b);
    const std::size_t bit = filterBit(key);
    if (((filter[bit / 64] >> (bit % 64)) & 1) == 0) return table.size();
    const std::size_t i = find(key);
    return table[i].key == empty ? table.size() : i;
  };

  // The small schemas that hold each wanted pair, in one walk over their
  // pairs: a dense table takes the first two of a slot in the slot itself,
  // the others are placed once the counts are known. Those are kept in
  // blocks that are never moved, the slot of each in the order of the walk
  // and the count of each schema's: a vector grown by doubling was the
  // largest piece of the index at its peak, and a second walk to count
  // them first took longer than the walk itself saved. The blocks are freed
  // as their hits are placed.
  // The slots miss the caches: each is fetched when its hit is found and
  // counted a few hits later, and each hit's slot and place are fetched a
  // few hits before it is placed.
  const std::size_t schemas = c.schemas.size();
  const std::uint32_t inPlace = dense ? inSlot : 0;
  std::deque<std::uint32_t> hits;
  std::vector<std::uint32_t> hitsOf(schemas, 0);
  struct hit {
    std::uint32_t slot, schema;
  };
  const auto count = [&](const hit& h) {
    slot& s = table[h.slot];
    if (s.count < inPlace) {
      s.first[s.count] = static_cast<int>(h.schema);
    } else {
      hits.push_back(h.slot);
      ++hitsOf[h.schema];
    }
    ++s.count;
  };
  constexpr std::size_t ahead = 16;
  hit recent[ahead];
  std::size_t found = 0;
  for (std::size_t r = 0; r < schemas; ++r) {
    if (large[r]) continue;
    const int* first = c.schemas.begin(r);
    const int* last = c.schemas.end(r);
    for (const int* a = first; a != last; ++a)
      for (const int* b = a + 1; b != last; ++b) {
        const std::size_t i = declaredSlot(*a, *b);
        if (i == table.size()) continue;  // not declared
        prefetchForWrite(&table[i]);
        hit& ring = recent[found++ % ahead];
        if (found > ahead) count(ring);
        ring = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(r)};
      }
  }
  for (std::size_t k = found > ahead ? found - ahead : 0; k < found; ++k) count(recent[k % ahead]);
  // Each slot's start moves past each schema placed, then back to the first.
  const auto others = [&](const slot& s) { return s.count > inPlace ? s.count - inPlace : 0; };
  std::uint32_t offset = 0;
  for (slot& s : table) {
    s.start = offset;
    offset += others(s);
  }
  pairSchemas.resize(offset);
  for (std::size_t r = 0; r < schemas; ++r)
    for (std::uint32_t k = 0; k < hitsOf[r]; ++k) {
      if (hits.size() > ahead) prefetchForRead(&table[hits[ahead]]);
      if (hits.size() > ahead / 2) prefetchForWrite(&pairSchemas[table[hits[ahead / 2]].start]);
      pairSchemas[table[hits.front()].start++] = static_cast<int>(r);
      hits.pop_front();
    }
  for (slot& s : table) s.start -= others(s);
}
