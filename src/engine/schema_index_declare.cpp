// The pairs that the schema index's table gets a slot for, and the size
// the table is made at: the pairs that questions will ask about, counted
// in a sketch before the table is filled so that it is made once.
#include <algorithm>

#include "base/intrinsics.h"
#include "base/probe.h"
#include "engine/schema_index.h"

namespace {

// The page's build starts its pair table small and doubles it: its inputs
// are small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool pairSketchBuiltIn = false;
#else
constexpr bool pairSketchBuiltIn = true;
#endif

// The smallest table, of at least 64 slots, that holds pairs at most two
// thirds full.
std::size_t tableSizeForPairs(std::size_t pairs) {
  std::size_t size = 64;
  while (3 * pairs > 2 * size) size *= 2;
  return size;
}

// The number of distinct pairs that walk declares, estimated from one walk
// before the table is made, so that the table is made once at its size:
// doubling it held the old and the new slots at once, the largest thing
// the index made. Each pair sets a bit of its hash in a sketch of at most
// settings.pairSketchBits bits; the share of bits left clear gives the
// count (n = -m ln(clear / m) for m bits). An estimate off either way only
// costs room or a doubling.
// ln(x) for 0 < x <= 1, to about 1e-12: x brought into [1/2, 1] by
// doubling, then ln y = 2 atanh((y - 1) / (y + 1)) by its series. Written
// here so that the tool does not link the mathematical library for one
// call, which costs every run its loading.
double logOfShare(double x) {
  constexpr double ln2 = 0.69314718055994530942;
  double halvings = 0;
  while (x < 0.5) x *= 2, halvings += 1;
  const double z = (x - 1) / (x + 1), z2 = z * z;
  double sum = 0, power = z;
  for (int k = 1; k < 40; k += 2, power *= z2) sum += power / k;
  return 2 * sum - halvings * ln2;
}

template <typename Walk>
std::size_t estimatePairs(Walk& walk, std::size_t most, const tuning& settings) {
  std::size_t bits = 64;
  while (bits < 4 * most && bits < settings.pairSketchBits) bits *= 2;
  std::vector<std::uint64_t> sketch(bits / 64, 0);
  std::size_t set = 0, seen = 0;
  walk([&](int a, int b) {
    ++seen;
    const std::uint64_t key = static_cast<std::uint64_t>(a) << 32 | static_cast<std::uint32_t>(b);
    const std::size_t bit = static_cast<std::size_t>(mix(key) >> 20) & (bits - 1);
    std::uint64_t& word = sketch[bit / 64];
    const std::uint64_t one = std::uint64_t{1} << (bit % 64);
    set += (word & one) == 0;
    word |= one;
  });
  if (set == bits) return seen;
  const double m = static_cast<double>(bits);
  const double n = -m * logOfShare((m - static_cast<double>(set)) / m);
  return std::min(seen, static_cast<std::size_t>(n + 0.5));
}

}  // namespace

// The pairs that the analysis will ask about: the consecutive ids of the
// names of every dependency asked about, and for a one-name dependency the
// name with each right-side name. Only these get a slot in a table that
// probes, so that it grows with the input, not with the pairs inside the
// schemas.
// How many pairs declarePairs(asked) can declare at most, counted from the
// lengths of the lists.
std::size_t schemaIndex::mostPairs(const std::vector<int>* asked) const {
  const std::size_t questions = asked != nullptr ? asked->size() : c.lefts.size();
  std::size_t most = 0;
  for (std::size_t k = 0; k < questions; ++k) {
    const std::size_t d = asked != nullptr ? at((*asked)[k]) : k;
    const std::size_t lefts = c.lefts.length(d), rights = c.rights.length(d);
    most += lefts + rights + (lefts == 1 ? rights : 0);
  }
  return most;
}

std::size_t schemaIndex::declarePairs(const std::vector<int>* asked, bool anyWillDo,
                                      const tuning& settings) {
  if (schemaRecordsBuiltIn) widerQuestions = 0;
  std::vector<int> both;
  // Questions that holdsAll answers from the masks of the large schemas,
  // where it asks them first, need no pair where only holdsAll will be
  // asked (anyWillDo); firstHolding still answers them, by the lists.
  const bool maskedFirst = anyWillDo && largeFirst;
  const auto heldByLarge = [&](const int* first, const int* last) {
    return maskedFirst && largeOnes.firstHolding(first, last, noId) != noId;
  };
  const std::size_t questions = asked != nullptr ? asked->size() : c.lefts.size();
  // Calls declare(a, b), a < b, for every pair that will be asked about,
  // some more than once.
  const auto walk = [&](auto&& declare) {
    for (std::size_t k = 0; k < questions; ++k) {
      const std::size_t d = asked != nullptr ? at((*asked)[k]) : k;
      unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
      if (!wider(static_cast<std::ptrdiff_t>(both.size())) &&
          !heldByLarge(both.data(), both.data() + both.size())) {
        if (schemaRecordsBuiltIn) widerQuestions += both.size() >= 3;
        for (std::size_t i = 1; i < both.size(); ++i) declare(both[i - 1], both[i]);
      }
      if (c.lefts.length(d) != 1) continue;
      const int a = *c.lefts.begin(d);
      for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b) {
        const int pair[2] = {std::min(a, *b), std::max(a, *b)};
        if (*b != a && !wider(2) && !heldByLarge(pair, pair + 2)) declare(pair[0], pair[1]);
      }
    }
  };
  const std::size_t names = static_cast<std::size_t>(c.names);
  // Dense, a bit per pair says which are declared: a few bits per name,
  // which stay in the caches where the slots would not.
  if (dense)
    declaredBits.assign((names * (names - 1) / 2 + 63) / 64, 0);
  else if (!pairSketchBuiltIn)
    table.assign(64, slot{});
  else
    table.assign(tableSizeForPairs(estimatePairs(walk, mostPairs(asked), settings) *
                                   settings.pairEstimatePercent / 100),
                 slot{});
  mask = table.size() - 1;
  std::size_t declared = 0;
  if (schemaRecordsBuiltIn) widerQuestions = 0;  // counted again in the last walk
  walk([&](int a, int b) {
    if (dense) {
      const std::size_t i = pairPlace(a, b);
      std::uint64_t& word = declaredBits[i / 64];
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      declared += (word & bit) == 0;
      word |= bit;
      return;
    }
    const std::uint64_t key = pairKey(a, b);
    const std::size_t i = find(key);
    if (table[i].key == key) return;
    table[i].key = key;
    // At most two thirds full, so that probes stay short; a table sized
    // from an estimate below the count still doubles.
    if (3 * ++declared <= 2 * table.size()) return;
    mask = 2 * table.size() - 1;
    doubleTable(
        table, [](const slot& s) { return s.key == empty; },
        [](const slot& s) { return mix(s.key); });
  });
  if (dense) {
    declaredBefore.resize(declaredBits.size());
    std::uint32_t before = 0;
    for (std::size_t w = 0; w < declaredBits.size(); ++w) {
      declaredBefore[w] = before;
      before += static_cast<std::uint32_t>(bitCount(declaredBits[w]));
    }
    table.assign(declared, slot{});
  }
  return declared;
}
