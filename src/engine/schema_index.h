// Answers "does one schema hold all of these attributes?" without walking
// the attribute-to-schema lists, which grow with the input. With few
// schemas, each attribute has a bit mask of the schemas that hold it (and
// a bit per word of it that is not zero). With many, the pairs of
// attributes that the dependencies will ask about (the consecutive ids of
// the names of each dependency asked about, and the names of each such
// one-name dependency) map to the smaller schemas that hold both, and only
// those are checked, in their records (schema_records.h) where there are
// records; other questions check the schemas
// of their least shared attribute. Schemas too large for the pair budget,
// and the widest ones while they are few, are asked through
// large_schemas.h, after the small ones or, where they hold most questions,
// before them. Where the names are few, every pair of names has its place
// in the table, without probing. Memory grows with the input.
#ifndef FDPRESERVE_SCHEMA_INDEX_H
#define FDPRESERVE_SCHEMA_INDEX_H

#include <cstdint>
#include <vector>

#include "base/intrinsics.h"
#include "engine/large_schemas.h"
#include "engine/schema_records.h"
#include "engine/tuning.h"
#include "text/compiled.h"

class schemaIndex {
 public:
  // The index of the schemas of source. The pairs that questions will be
  // about are those of the dependencies numbered in asked, or of every
  // dependency when asked is null: any question gets the right answer,
  // those about other pairs only more slowly. Unless leastAsked, or where
  // asked is given, only holdsAll and anyHolding are asked about those
  // dependencies, and firstHolding may answer them through the lists.
  schemaIndex(const compiled& source, const tuning& settings,
              const std::vector<int>* asked = nullptr, bool leastAsked = true);

  // True when some schema holds every id of the sorted distinct ids
  // [first, last). An empty range is held by any schema, if there is one.
  bool holdsAll(const int* first, const int* last) const { return anyHolding(first, last) != noId; }
  // A schema that holds every id of the sorted distinct ids [first, last),
  // whichever is found first (not always the least), or noId.
  int anyHolding(const int* first, const int* last) const;
  // anyHolding of the union of the sorted distinct ids [a, aEnd) and
  // [b, bEnd); both is a buffer for the union, which the bit masks do not
  // need.
  int anyHoldingUnion(const int* a, const int* aEnd, const int* b, const int* bEnd,
                      std::vector<int>& both) const;
  // Frees the records of the small schemas once the questions of three
  // names or more, which read them, are asked: the questions after that
  // read the schemas' lists.
  void dropRecords() {
    if (schemaRecordsBuiltIn) records = schemaRecords();
  }
  // Whether the bit masks of every schema answer, a few word operations a
  // name, where a look at one schema's list would cost more.
  bool masked() const { return words > 0; }
  // Whether schema r is one of the small schemas of the pair table, whose
  // list is short.
  bool small(int r) const { return !namesOf.empty() && namesOf[static_cast<std::size_t>(r)] != 0; }
  // Whether small schema r holds every id of the sorted distinct ids
  // [first, last): from its record where there are records.
  bool smallHolds(int r, const int* first, const int* last) const {
    const std::size_t s = static_cast<std::size_t>(r);
    return records.made() ? records.holds(s, first, last)
                          : schemaHoldsAll(c.schemas, s, first, last);
  }
  // The least number of a schema that holds every id of the sorted
  // distinct ids [first, last), or noId when none does.
  int firstHolding(const int* first, const int* last) const;
  // Starts fetching what holdsAll will read first when asked about the
  // union of the sorted distinct ids [a, aEnd) and [b, bEnd).
  void prefetchUnion(const int* a, const int* aEnd, const int* b, const int* bEnd) const {
    if (!table.empty()) prefetchFirstPair(a, aEnd, b, bEnd);
  }

 private:
  // prefetchUnion where there is a table.
  void prefetchFirstPair(const int* a, const int* aEnd, const int* b, const int* bEnd) const;
  // The bit masks of the schemas that hold each name, maskWords words a
  // name.
  void fillMasks(std::size_t maskWords, const tuning& settings);
  // The least schema whose bit is set in the masks of every id of [a,
  // aEnd) and [b, bEnd), or noId; with summarized, through wordsOf.
  template <bool summarized, bool stopEarly>
  int leastInMasks(const int* a, const int* aEnd, const int* b, const int* bEnd) const;
  // Whether the large schemas hold at least tuning::largeFirstPercent of
  // the first dependencies asked about (all when asked is null).
  bool largeHoldMost(const std::vector<int>* asked, const tuning& settings) const;
  // Which schemas are too large for the pair table (schema_index_pairs.cpp).
  static std::vector<bool> largeOnesOf(const compiled& c, const tuning& settings);
  // Gives a slot to every pair that questions will be about (see the
  // constructor); returns how many there are.
  // With anyWillDo, only holdsAll will be asked about them.
  std::size_t declarePairs(const std::vector<int>* asked, bool anyWillDo, const tuning& settings);
  std::size_t mostPairs(const std::vector<int>* asked) const;
  // Fills the slots with the schemas not in large that hold their pairs.
  void placePairs(const std::vector<bool>& large, std::size_t declared);
  // The bits of names (nameBit) of each schema not in large.
  void fillNameBits(const std::vector<bool>& large);
  // A pair's slot: count schemas, from start in pairSchemas. A dense table
  // needs no key, and holds the first two schemas in its place, the others
  // from start: most pairs lie in one or two schemas, which are then read
  // with the slot, without a second read that misses the caches.
  static constexpr std::uint64_t empty = ~std::uint64_t{0};
  static constexpr std::uint32_t inSlot = 2;
  struct slot {
    union {
      std::uint64_t key = empty;  // a table that probes
      int first[inSlot];          // a dense table
    };
    std::uint32_t start = 0, count = 0;
  };
  // Schema i of slot s.
  int schemaOf(const slot& s, std::uint32_t i) const {
    if (!dense) return pairSchemas[s.start + i];
    return i < inSlot ? s.first[i] : pairSchemas[s.start + i - inSlot];
  }

  std::uint64_t pairKey(int a, int b) const {
    return static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(c.names) +
           static_cast<std::uint64_t>(b);
  }
  std::size_t find(std::uint64_t key) const;
  // The place of the pair of ids a < b among all pairs of names, in their
  // order, and whether it is declared, for a dense table.
  std::size_t pairPlace(int a, int b) const {
    const std::size_t x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(b);
    return x * static_cast<std::size_t>(c.names) - x * (x + 1) / 2 + (y - x - 1);
  }
  bool placed(std::size_t place) const {
    return ((declaredBits[place / 64] >> (place % 64)) & 1) != 0;
  }
  // A dense table's slot of a declared place: the declared places before it.
  std::size_t rankOf(std::size_t place) const {
    const std::uint64_t below = (std::uint64_t{1} << (place % 64)) - 1;
    return declaredBefore[place / 64] +
           static_cast<std::size_t>(bitCount(declaredBits[place / 64] & below));
  }
  // The slot of the declared pair of ids a < b.
  std::size_t slotOf(int a, int b) const {
    return dense ? rankOf(pairPlace(a, b)) : find(pairKey(a, b));
  }
  // Whether the pair of ids a < b has a slot of its own.
  bool declared(int a, int b) const {
    return dense ? placed(pairPlace(a, b)) : table[find(pairKey(a, b))].key != empty;
  }
  // Whether the schema holds the sorted ids [first, last): by a search for
  // each, which suits schemas of any size.
  bool schemaHolds(int schema, const int* first, const int* last) const {
    return schemaHoldsAll(c.schemas, static_cast<std::size_t>(schema), first, last);
  }
  // The first schema of the least shared id that holds them, or noId.
  int firstOfEach(const int* first, const int* last) const;
  // The least schema of the pair table that holds the sorted distinct ids
  // [first, last) (at least two), noId when none does, or undeclared when
  // the table has no slot for a pair of them.
  static constexpr int undeclared = noId - 1;
  int firstSmallHolding(const int* first, const int* last) const;

  // A bit for each name of a small schema, the name hashed to one of 32: a
  // name whose bit is not set is not in the schema, so most schemas of a
  // pair's slot that do not hold the rest are passed over without reading
  // their lists, which miss the caches.
  static std::uint32_t nameBit(int a) {
    return std::uint32_t{1} << (static_cast<std::uint32_t>(a) * 0x9e3779b9U >> 27);
  }

  const compiled& c;
  // The names of the widest schema: no schema holds more names, and the
  // pairs of a longer list are not declared. Not in the page's build,
  // whose inputs are small and whose code is kept small.
  std::size_t widest = 0;
#ifdef __EMSCRIPTEN__
  bool wider(std::ptrdiff_t) const { return false; }
#else
  bool wider(std::ptrdiff_t names) const { return static_cast<std::size_t>(names) > widest; }
#endif
  std::size_t words = 0;  // mask words per attribute; 0: pairs
  std::vector<std::uint64_t> masks;
  // Per name, bit w % 32 set where word w of its mask is not zero, with
  // masks of at least tuning::maskSummaryWords words (else empty): a word
  // that the bits of a question's names leave out is not read.
  std::vector<std::uint32_t> wordsOf;
  std::vector<slot> table;  // wanted pair -> its schemas (schemaOf)
  // Dense: a bit for every pair of names, in their order, set where the
  // pair is declared, and for each word the declared pairs before it; the
  // table then holds the declared pairs in that order, without keys.
  bool dense = false;
  std::vector<std::uint64_t> declaredBits;
  std::vector<std::uint32_t> declaredBefore;
  std::size_t mask = 0;
  std::vector<int> pairSchemas;
  std::vector<std::uint32_t> namesOf;  // per schema; 0 for large ones
  schemaRecords records;               // of the small schemas
  largeSchemas largeOnes;              // the schemas too large for the pair table
  bool largeFirst = false;             // holdsAll asks largeOnes' masks first
  // The questions of three names or more that declarePairs declared pairs
  // for: a question of two is answered by its slot, without a record.
  std::size_t widerQuestions;  // set by declarePairs where records are built in, read after it
};

#endif  // FDPRESERVE_SCHEMA_INDEX_H
