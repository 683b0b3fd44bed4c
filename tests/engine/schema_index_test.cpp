#include "engine/schema_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "forced_paths.h"
#include "interface/compile_sets.h"
#include "test_util.h"
#include "text/compiled.h"

namespace {

// The first schema that holds every id of the sorted ids, or -1. Scans
// every schema.
int firstByScan(const compiled& c, const std::vector<int>& ids) {
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (std::includes(c.schemas.begin(r), c.schemas.end(r), ids.begin(), ids.end()))
      return static_cast<int>(r);
  return -1;
}

// Schemas of the given sizes over names n0, n1, ...: each schema takes a
// run of consecutive names, each run overlapping the one before by overlap
// names.
set<set<std::string>> runs(const std::vector<int>& sizes, int overlap) {
  set<set<std::string>> D;
  int next = 0;
  for (int size : sizes) {
    set<std::string> schema;
    for (int i = 0; i < size; ++i) schema.pushNew("n" + std::to_string(next + i));
    next += size - overlap;
    D.push(schema);
  }
  return D;
}

// 1,100 schemas of two names and twenty of 21 to 40 names among them.
std::vector<int> wideAndSmall() {
  std::vector<int> sizes(1100, 2);
  for (int k = 0; k < 20; ++k) sizes.insert(sizes.begin() + 50 * k, 21 + k);
  return sizes;
}

// Pairs of names with one schema of nine among them.
std::vector<int> pairsAndOneOfNine() {
  std::vector<int> sizes(1100, 2);
  sizes.insert(sizes.begin() + 500, 9);
  return sizes;
}

// Beyond the mask limit, with several schemas of the size at which the
// pair budget runs out: the index must take that size whole or not at
// all. It used to enter every schema of that size into a table sized for
// the ones that fit, and probing the full table never ended.
TEST(SchemaIndex, AnswersLikeAScanAroundEveryLimit) {
  static const struct {
    const char* name;
    std::vector<int> sizes;
    tuning settings;
    int overlap = 1;  // names that a schema shares with the one before
  } cases[] = {
      {"masks", std::vector<int>(40, 3), tuning{}},
      {"512 schemas: masks", std::vector<int>(512, 2), tuning{}},
      {"513 schemas: pairs", std::vector<int>(513, 2), tuning{}},
      // The words of each name's mask that are not zero, as bits: of one
      // word, of eight, none, and of 33 words, folded into 32 bits.
      {"masks, a summary of one word", std::vector<int>(40, 3),
       make([](tuning& t) { t.maskSummaryWords = 0; })},
      {"512 schemas: masks without their summary", std::vector<int>(512, 2),
       make([](tuning& t) { t.maskSummaryWords = std::size_t{1} << 40; })},
      {"2,100 schemas: masks of 33 words, their summary folded", std::vector<int>(2100, 2),
       make([](tuning& t) { t.maskSchemas = 4096; })},
      {"510 small and three of 296 names, two of which fit the budget",
       [] {
         std::vector<int> s(510, 2);
         s.insert(s.end(), {296, 296, 296});
         return s;
       }(),
       tuning{}},
      {"many schemas of the size where the budget ends", std::vector<int>(300, 5),
       make([](tuning& t) { t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 1000; })},
      // Past the mask limit, with wide schemas whose pairs would fit:
      // taken into the masks of the large ones, widest first, as long as
      // they are few, else left to the table; the pairs of names (1,691
      // names) in a table that probes by default, or in a slot each.
      {"wide schemas through the masks of large ones", wideAndSmall(), tuning{}},
      {"the widest ones up to a few, the rest in the table", wideAndSmall(),
       make([](tuning& t) { t.wideSchemas = 8; })},
      {"the masks of the large schemas asked first", wideAndSmall(),
       make([](tuning& t) { t.largeFirstPercent = 0; })},
      {"the masks of the large schemas asked last", wideAndSmall(),
       make([](tuning& t) { t.largeFirstPercent = 101; })},
      {"no wide schema through the masks", wideAndSmall(),
       make([](tuning& t) { t.wideSchemas = 0; })},
      {"wide schemas, a slot for every pair of names", wideAndSmall(),
       make([](tuning& t) { t.densePairsFixed = std::size_t{1} << 40; })},
      {"a slot for every pair of names, no wide schema through the masks", wideAndSmall(),
       make([](tuning& t) { t.wideSchemas = 0, t.densePairsFixed = std::size_t{1} << 40; })},
      // Runs of five names moved on by one: a pair of names lies in up to
      // four schemas, more than the slot of a dense table holds itself.
      {"pairs in up to four schemas, a slot for every pair of names", std::vector<int>(1100, 5),
       make([](tuning& t) { t.densePairsFixed = std::size_t{1} << 40; }), 4},
      {"pairs in up to four schemas, a table that probes", std::vector<int>(1100, 5), tuning{}, 4},
      // The small schemas' records, whatever the number of questions: each
      // schema as wide as its record, 16-bit ids; 32-bit ids with pairs in
      // up to four schemas; schemas too wide for a record, through lists.
      {"records as wide as their schemas", std::vector<int>(1100, 4),
       make([](tuning& t) { t.recordQuestionsPerSchema = 0; })},
      {"records of 32-bit ids, pairs in up to four schemas", std::vector<int>(1100, 5),
       make([](tuning& t) {
         t.recordQuestionsPerSchema = 0, t.narrowRecordNames = 0;
         t.densePairsFixed = std::size_t{1} << 40;
       }),
       4},
      {"small schemas too wide for records", wideAndSmall(),
       make([](tuning& t) { t.recordQuestionsPerSchema = 0, t.wideSchemas = 0; })},
      // One schema of nine names among many pairs: records as wide as it
      // would take more than twice the room of the lists, so there are
      // none; and the same records made all the same, mostly padding.
      {"records left out where they would outweigh the lists", pairsAndOneOfNine(),
       make([](tuning& t) { t.recordQuestionsPerSchema = 0; })},
      {"records mostly padding", pairsAndOneOfNine(), make([](tuning& t) {
         t.recordQuestionsPerSchema = 0, t.recordRoomPercent = std::size_t{1} << 40;
       })},
      {"every schema too large for pairs", std::vector<int>(60, 4),
       make([](tuning& t) { t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 0; })},
  };
  std::mt19937 rng(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const set<set<std::string>> D = runs(c.sizes, c.overlap);
    const int names = compile(D, set<dependancy>()).names;  // name nK has id K
    std::vector<std::vector<int>> queries;
    for (int query = 0; query < 2000; ++query) {
      std::vector<int> ids;
      const int first = static_cast<int>(rng() % static_cast<unsigned>(names));
      const int size = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < size; ++k) {
        // Mostly near each other, so that many queries are held.
        const int id = query % 3 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(names))
                                      : first + static_cast<int>(rng() % 6);
        if (id < names) ids.push_back(id);
      }
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      queries.push_back(ids);
    }
    // Half of the questions are those of a dependency (its names), which
    // the index prepares for; the others it has not seen coming.
    set<dependancy> F;
    for (std::size_t q = 0; q < queries.size(); q += 2) {
      if (queries[q].empty()) continue;
      std::string text = "n" + std::to_string(queries[q][0]) + "->";
      for (std::size_t k = 1; k < queries[q].size(); ++k)
        text += (k > 1 ? ",n" : "n") + std::to_string(queries[q][k]);
      if (queries[q].size() == 1) text += "n" + std::to_string(queries[q][0]);
      F.push(dependancy(text));
    }
    const compiled comp = compile(D, F);
    ASSERT_EQ(comp.names, names);
    // Told which dependencies it will be asked about, or that no least
    // schema will be asked for, the index may leave out the pairs of those
    // that the large schemas hold.
    std::vector<int> every(comp.lefts.size());
    for (std::size_t d = 0; d < every.size(); ++d) every[d] = static_cast<int>(d);
    const schemaIndex index(comp, c.settings);
    const schemaIndex told(comp, c.settings, &every);
    const schemaIndex anyWillDo(comp, c.settings, nullptr, false);
    // Without its records, it reads the schemas' lists.
    schemaIndex dropped(comp, c.settings);
    dropped.dropRecords();
    for (std::size_t q = 0; q < queries.size(); ++q) {
      const int* first = queries[q].data();
      const int* last = first + queries[q].size();
      const int expected = firstByScan(comp, queries[q]);
      ASSERT_EQ(index.holdsAll(first, last), expected >= 0) << "query " << q;
      ASSERT_EQ(index.firstHolding(first, last), expected) << "query " << q;
      ASSERT_EQ(told.holdsAll(first, last), expected >= 0) << "told, query " << q;
      ASSERT_EQ(told.firstHolding(first, last), expected) << "told, query " << q;
      ASSERT_EQ(anyWillDo.holdsAll(first, last), expected >= 0) << "any will do, query " << q;
      ASSERT_EQ(anyWillDo.firstHolding(first, last), expected) << "any will do, query " << q;
      ASSERT_EQ(dropped.holdsAll(first, last), expected >= 0) << "no records, query " << q;
      ASSERT_EQ(dropped.firstHolding(first, last), expected) << "no records, query " << q;
    }
  }
}

}  // namespace
