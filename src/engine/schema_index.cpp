#include "engine/schema_index.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "base/intrinsics.h"
#include "base/probe.h"

namespace {

// The largest schema size such that the pairs of all schemas of that size
// or smaller fit in budget (0 when none do); sizes are the schemas'.
std::size_t pairLimit(std::vector<std::size_t> sizes, std::size_t budget) {
  std::sort(sizes.begin(), sizes.end());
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

}  // namespace

schemaIndex::schemaIndex(const compiled& source, const tuning& settings,
                         const std::vector<int>* asked)
    : c(source) {
  const std::size_t schemas = c.schemas.size();
  const std::size_t names = static_cast<std::size_t>(c.names);
  const std::size_t maskWords = (schemas + 63) / 64;
  if (schemas == 0) return;
  if (schemas <= settings.maskSchemas && names * maskWords <= settings.maskWordsBudget) {
    fillMasks(maskWords);
    return;
  }

  // The pairs of the smaller schemas are walked once, within a budget
  // linear in the input: the schemas up to the largest size whose schemas
  // all fit, together with every smaller one (a size is taken whole or not
  // at all). Larger schemas are checked through their names' lists.
  std::vector<std::size_t> sizes(schemas);
  for (std::size_t r = 0; r < schemas; ++r) sizes[r] = c.schemas.length(r);
  const std::size_t limit =
      pairLimit(sizes, settings.pairsPerMember * c.schemas.items.size() + settings.pairsFixed);

  // The pairs that the analysis will ask about: the consecutive ids of the
  // names of every dependency asked about, and for a one-name dependency
  // the name with each right-side name. Only these get a slot, so the table grows
  // with the input, not with the pairs inside the schemas.
  table.assign(64, slot{});
  mask = table.size() - 1;
  std::size_t declared = 0;
  const auto declare = [&](int a, int b) {
    const std::uint64_t key = pairKey(a, b);
    const std::size_t i = find(key);
    if (table[i].key == key) return;
    table[i].key = key;
    // At most two thirds full, so that probes stay short.
    if (3 * ++declared <= 2 * table.size()) return;
    mask = 2 * table.size() - 1;
    doubleTable(
        table, [](const slot& s) { return s.key == empty; },
        [](const slot& s) { return mix(s.key); });
  };
  std::vector<int> both;
  const auto declareUnion = [&](std::size_t d) {
    unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
    for (std::size_t k = 1; k < both.size(); ++k) declare(both[k - 1], both[k]);
  };
  const auto declareOneName = [&](std::size_t d) {
    if (c.lefts.length(d) != 1) return;
    const int a = *c.lefts.begin(d);
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
      if (*b != a) declare(std::min(a, *b), std::max(a, *b));
  };
  for (std::size_t k = 0; k < (asked != nullptr ? asked->size() : c.lefts.size()); ++k) {
    const std::size_t d = asked != nullptr ? at((*asked)[k]) : k;
    declareUnion(d);
    declareOneName(d);
  }

  // A filter in front of the table: a bit per pair hashed to it, eight
  // bits or more per declared pair, so that most pairs of the schemas that
  // are not declared are passed over without a probe of the table. It is
  // a sixteenth of the table's size and is read where the table would
  // miss the caches; a bit mask of partners per name filled up where
  // names take part in many dependencies.
  std::size_t filterBits = 64;
  while (filterBits < 8 * declared) filterBits *= 2;
  std::vector<std::uint64_t> filter(filterBits / 64, 0);
  const auto filterBit = [&](std::uint64_t key) {
    return static_cast<std::size_t>(mix(key) >> 32) & (filterBits - 1);
  };
  for (const slot& t : table)
    if (t.key != empty) {
      const std::size_t bit = filterBit(t.key);
      filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

  // The small schemas that hold each wanted pair, in one walk over their
  // pairs. The hits are kept in blocks that are never moved, the slot of
  // each in the order of the walk and the count of each schema's: a vector
  // grown by doubling was the largest piece of the index at its peak, and a
  // second walk to count them first took longer than the walk itself
  // saved. The blocks are freed as their hits are placed.
  std::vector<bool> large(schemas);
  for (std::size_t r = 0; r < schemas; ++r) large[r] = sizes[r] > limit;
  std::deque<std::uint32_t> hits;
  std::vector<std::uint32_t> hitsOf(schemas, 0);
  for (std::size_t r = 0; r < schemas; ++r) {
    if (large[r]) continue;
    const int* first = c.schemas.begin(r);
    const int* last = c.schemas.end(r);
    for (const int* a = first; a != last; ++a)
      for (const int* b = a + 1; b != last; ++b) {
        const std::uint64_t key = pairKey(*a, *b);
        const std::size_t bit = filterBit(key);
        if (((filter[bit / 64] >> (bit % 64)) & 1) == 0) continue;  // not declared
        const std::size_t i = find(key);
        if (table[i].key == empty) continue;
        ++table[i].count;
        ++hitsOf[r];
        hits.push_back(static_cast<std::uint32_t>(i));
      }
  }
  std::uint32_t offset = 0;
  for (slot& s : table) {
    s.start = offset;
    offset += s.count;
    s.count = 0;
  }
  namesOf.assign(schemas, 0);
  for (std::size_t r = 0; r < schemas; ++r)
    if (!large[r])
      for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a) namesOf[r] |= nameBit(*a);
  pairSchemas.resize(offset);
  for (std::size_t r = 0; r < schemas; ++r)
    for (std::uint32_t k = 0; k < hitsOf[r]; ++k) {
      slot& s = table[hits.front()];
      hits.pop_front();
      pairSchemas[s.start + s.count++] = static_cast<int>(r);
    }
  largeOnes = largeSchemas(c, large, settings);
}

void schemaIndex::fillMasks(std::size_t maskWords) {
  words = maskWords;
  masks.assign(static_cast<std::size_t>(c.names) * words, 0);
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
      masks[static_cast<std::size_t>(*a) * words + r / 64] |= std::uint64_t{1} << (r % 64);
}

void schemaIndex::prefetchUnion(const int* a, const int* aEnd, const int* b,
                                const int* bEnd) const {
  if (table.empty()) return;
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
  if (found == 2) prefetchForRead(&table[mix(pairKey(two[0], two[1])) & mask]);
}

std::size_t schemaIndex::find(std::uint64_t key) const {
  return probe(mix(key), mask,
               [&](std::size_t i) { return table[i].key == empty || table[i].key == key; });
}

bool schemaIndex::smallSchemaHolds(int schema, const int* first, const int* last) const {
  const std::size_t r = static_cast<std::size_t>(schema);
  return schemaHoldsAll(c.schemas, r, first, last);
}

bool schemaIndex::holdsUnion(const int* a, const int* aEnd, const int* b, const int* bEnd,
                             std::vector<int>& both) const {
  if (words > 0 && (aEnd - a) + (bEnd - b) >= 2) {
    // A name on both sides only ands its mask in twice.
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t common = ~std::uint64_t{0};
      for (const int* x = a; x != aEnd; ++x)
        common &= masks[static_cast<std::size_t>(*x) * words + w];
      for (const int* x = b; x != bEnd; ++x)
        common &= masks[static_cast<std::size_t>(*x) * words + w];
      if (common != 0) return true;
    }
    return false;
  }
  unionOf(a, aEnd, b, bEnd, both);
  return holdsAll(both.data(), both.data() + both.size());
}

int schemaIndex::firstHolding(const int* first, const int* last) const {
  if (c.schemas.size() == 0) return noId;
  if (first == last) return 0;
  if (last - first == 1)
    return c.schemasOf.length(static_cast<std::size_t>(*first)) > 0
               ? *c.schemasOf.begin(static_cast<std::size_t>(*first))
               : noId;
  if (words > 0) {
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t common = ~std::uint64_t{0};
      for (const int* a = first; a != last && common != 0; ++a)
        common &= masks[static_cast<std::size_t>(*a) * words + w];
      if (common != 0)
        return static_cast<int>(64 * w + static_cast<std::size_t>(lowestSetBit(common)));
    }
    return noId;
  }

  // The small schemas first, through the pair table: where they hold the
  // names, the large ones are asked only about schemas before that one.
  const int small = firstSmallHolding(first, last);
  if (small == undeclared) return firstOfEach(first, last);
  const int found = largeOnes.firstHolding(first, last, small);
  return found != noId ? found : small;
}

bool schemaIndex::holdsAll(const int* first, const int* last) const {
  if (c.schemas.size() == 0) return false;
  if (words > 0 || last - first < 2) return firstHolding(first, last) != noId;
  const int small = firstSmallHolding(first, last);
  if (small == undeclared) return firstOfEach(first, last) != noId;
  return small != noId || largeOnes.firstHolding(first, last, noId) != noId;
}

// Every schema that holds all of them holds the first pair. When that pair
// is widely shared, the least shared of the consecutive pairs gives fewer
// schemas to check. A question about a pair that no dependency holds has
// no slot: undeclared.
int schemaIndex::firstSmallHolding(const int* first, const int* last) const {
  const slot* best = &table[find(pairKey(first[0], first[1]))];
  if (best->key == empty) return undeclared;
  for (const int* a = first + 1; best->count > 4 && a + 1 != last; ++a) {
    const slot& candidate = table[find(pairKey(a[0], a[1]))];
    if (candidate.key == empty) return undeclared;
    if (candidate.count < best->count) best = &candidate;
  }
  if (last - first == 2) return best->count > 0 ? pairSchemas[best->start] : noId;
  std::uint32_t wanted = 0;
  for (const int* a = first; a != last; ++a) wanted |= nameBit(*a);
  for (std::uint32_t i = 0; i < best->count; ++i) {
    const int r = pairSchemas[best->start + i];
    // Each schema in a pair's slot holds the pair.
    if ((namesOf[static_cast<std::size_t>(r)] & wanted) == wanted &&
        smallSchemaHolds(r, first, last))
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
