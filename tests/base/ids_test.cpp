// The shared id primitives against plain standard containers fed the same
// operations.
#include "base/ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compiled_model.h"

namespace {

// Random add, remove, has and clear against std::set. With 8-bit stamps
// the stamps wrap every 255 clears, so the run crosses the wrap many
// times: an id added before a wrap must not come back after it. The
// 16-bit stamps of the engine's per-call sets wrap once in the longer run.
template <typename Stamp>
void checkStampSetAgainstModel(unsigned seed, int operations) {
  std::mt19937 rng(seed);
  const int bound = 40;
  basicStampSet<Stamp> s(bound);
  std::set<int> model;
  for (int op = 0; op < operations; ++op) {
    const int id = static_cast<int>(rng() % bound);
    // Two of the eight values clear, one removes, three add and the last two change nothing. About
    // a quarter of the operations clear, so 20000 of them make some 5000 clears, enough for 8-bit
    // stamps to wrap about 19 times.
    switch (rng() % 8) {
      case 0:
      case 1:
        s.clear();
        model.clear();
        break;
      case 2:
        s.remove(id);
        model.erase(id);
        break;
      case 3:
      case 4:
      case 5:
        ASSERT_EQ(s.add(id), model.insert(id).second) << "op " << op << ", add " << id;
        break;
      default:
        break;
    }
    // Every id is compared after every operation, not just the one touched, so an old id that
    // comes back shows at the step that caused it.
    for (int k = 0; k < bound; ++k)
      ASSERT_EQ(s.has(k), model.count(k) == 1) << "op " << op << ", id " << k;
  }
}

TEST(StampSet, MatchesModelAcrossTheWrap) {
  checkStampSetAgainstModel<std::uint8_t>(1, 20000);
  // About 100000 clears, past the 65535 that carry 16-bit stamps to their wrap; the 32-bit run
  // makes about 1250 and stays far from its own.
  checkStampSetAgainstModel<std::uint16_t>(3, 400000);
  checkStampSetAgainstModel<std::uint32_t>(2, 5000);
}

// An id marked once and never touched again must read as absent after any
// number of clears, the wrap included.
TEST(StampSet, OldStampsNeverReturn) {
  basicStampSet<std::uint8_t> s(3);
  s.add(0);
  s.add(2);
  for (int clears = 1; clears <= 1000; ++clears) {
    s.clear();
    ASSERT_FALSE(s.has(0)) << "after " << clears << " clears";
    ASSERT_FALSE(s.has(2)) << "after " << clears << " clears";
    // Id 1 is added anew after each clear, so the set must still take ids at every stamp value,
    // while 0 and 2 are left alone through three wraps.
    s.add(1);
    ASSERT_TRUE(s.has(1));
  }
}

idLists makeLists(const std::vector<std::vector<int>>& lists) {
  // All ids go into one items array, and close ends the current list at what has been added so
  // far. An empty list adds nothing but is closed too, so it keeps its number.
  idLists out;
  for (const std::vector<int>& list : lists) {
    out.items.insert(out.items.end(), list.begin(), list.end());
    out.close();
  }
  return out;
}

std::vector<int> listAt(const idLists& lists, std::size_t i) {
  return std::vector<int>(lists.begin(i), lists.end(i));
}

TEST(IdLists, InvertNamesTheListsHoldingEachId) {
  // The result has bound lists, one for each id, with the numbers of the lists that hold it. In
  // "shared ids", id 2 is in lists 0, 1 and 2, and id 3, below the bound of 4 but in no list, gets
  // an empty one. Repeats stay: {1, 1} gives {0, 0} for id 1.
  static const struct {
    const char* name;
    std::vector<std::vector<int>> lists;
    int bound;
    std::vector<std::vector<int>> inverted;
  } cases[] = {
      {"no lists", {}, 3, {{}, {}, {}}},
      {"no ids", {{}}, 0, {}},
      {"empty lists", {{}, {1}, {}}, 2, {{}, {1}}},
      {"shared ids", {{0, 2}, {2}, {1, 2}}, 4, {{0}, {2}, {0, 1, 2}, {}}},
      {"an id twice in one list", {{1, 1}}, 2, {{}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const idLists out = invert(makeLists(c.lists), c.bound);
    ASSERT_EQ(out.size(), c.inverted.size()) << c.name;
    for (std::size_t id = 0; id < out.size(); ++id)
      EXPECT_EQ(listAt(out, id), c.inverted[id]) << c.name << ", id " << id;
  }
}

TEST(IdLists, InvertMatchesNaiveInversion) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    const int bound = 1 + static_cast<int>(rng() % 30);
    std::vector<std::vector<int>> lists(rng() % 20);
    std::vector<std::vector<int>> expected(static_cast<std::size_t>(bound));
    for (std::size_t l = 0; l < lists.size(); ++l)
      for (std::size_t k = rng() % 8; k > 0; --k) {
        const int id = static_cast<int>(rng() % static_cast<unsigned>(bound));
        lists[l].push_back(id);
        // Lists are walked in order, so the numbers under an id rise, repeated where the id was
        // drawn again in the same list; invert must match that order.
        expected[at(id)].push_back(static_cast<int>(l));
      }
    const idLists out = invert(makeLists(lists), bound);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t id = 0; id < out.size(); ++id)
      ASSERT_EQ(listAt(out, id), expected[id]) << "round " << round << ", id " << id;
  }
}

// Lists built by count, place and fill against lists of vectors: items
// of a list in the order filled, lists that get nothing left empty.
TEST(IdLists, BuilderMatchesNaiveLists) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<int>> expected(rng() % 12);
    std::vector<std::pair<int, int>> items;  // (list, item)
    // With no lists there is nothing to draw from, and the modulo below would divide by zero, so
    // no items are made.
    for (std::size_t k = expected.empty() ? 0 : rng() % 40; k > 0; --k) {
      const int list = static_cast<int>(rng() % expected.size());
      items.push_back({list, static_cast<int>(rng() % 100)});
      expected[at(list)].push_back(items.back().second);
    }
    idListsBuilder builder(expected.size());
    // Each item is counted before place and filled after it, in two passes over the same items;
    // take comes last.
    for (const auto& [list, item] : items) builder.count(list);
    builder.place();
    for (const auto& [list, item] : items) builder.fill(list, item);
    const idLists out = builder.take();
    ASSERT_EQ(out.size(), expected.size()) << "round " << round;
    for (std::size_t l = 0; l < out.size(); ++l)
      ASSERT_EQ(listAt(out, l), expected[l]) << "round " << round << ", list " << l;
  }
}

TEST(BitRows, MatchModelSets) {
  static const int bounds[] = {1, 63, 64, 65, 200};
  std::mt19937 rng(9);
  for (int bound : bounds) {
    bitRows rows(bound, 1000);
    std::vector<std::set<int>> model;
    for (int op = 0; op < 400; ++op) {
      // A row has to exist before a bit can be set in it, so the first operation adds one. After
      // that one in ten adds: about 40 rows of at most four words, well within the budget of 1000
      // words.
      if (model.empty() || rng() % 10 == 0) {
        ASSERT_EQ(rows.add(), static_cast<int>(model.size())) << "bound " << bound;
        model.emplace_back();
        continue;
      }
      const int row = static_cast<int>(rng() % model.size());
      const int id = static_cast<int>(rng() % static_cast<unsigned>(bound));
      rows.set(row, id);
      model[at(row)].insert(id);
    }
    for (std::size_t row = 0; row < model.size(); ++row) {
      std::vector<int> listed;
      rows.forEach(static_cast<int>(row), [&](int id) { listed.push_back(id); });
      // A std::set runs in rising order without repeats, so forEach must give each id once, lowest
      // first, however often it was set.
      const std::vector<int> expected(model[row].begin(), model[row].end());
      ASSERT_EQ(listed, expected) << "bound " << bound << ", row " << row;
      for (int id = 0; id < bound; ++id)
        ASSERT_EQ(rows.has(static_cast<int>(row), id), model[row].count(id) == 1)
            << "bound " << bound << ", row " << row << ", id " << id;
      // The layout of the raw words is checked as well: id 130 is bit 2 of word 2.
      const std::uint64_t* bits = rows.bitsOf(static_cast<int>(row));
      for (int id : expected) ASSERT_TRUE((bits[id / 64] >> (id % 64)) & 1) << id;
    }
  }
}

// Rows of many words lie in blocks of 1, 2, 4, ... rows, the last one cut
// to what the budget has left: every row keeps its place and its bits
// while later blocks are added, and the budget still ends them.
TEST(BitRows, KeepTheirPlaceAcrossBlocks) {
  // A budget of 12 rows makes blocks of 1, 2 and 4 rows and a last one cut from 8 to 5. A bound of
  // 64 * 600 - 5 still rounds up to 600 words a row.
  static const struct {
    int bound;
    std::size_t budgetRows;
  } cases[] = {{64 * 600, 12}, {64 * 600 - 5, 7}, {64 * 9, 300}, {64 * 513, 1}};
  for (const auto& c : cases) {
    const std::size_t words = (static_cast<std::size_t>(c.bound) + 63) / 64;
    bitRows rows(c.bound, c.budgetRows * words);
    std::vector<const std::uint64_t*> placed;
    for (std::size_t r = 0; r < c.budgetRows; ++r) {
      ASSERT_EQ(rows.add(), static_cast<int>(r)) << c.bound;
      const int id = static_cast<int>((r * 7919) % static_cast<std::size_t>(c.bound));
      rows.set(static_cast<int>(r), id);
      rows.set(static_cast<int>(r), c.bound - 1);
      placed.push_back(rows.bitsOf(static_cast<int>(r)));
    }
    EXPECT_EQ(rows.add(), noRowLeft) << c.bound;
    for (std::size_t r = 0; r < c.budgetRows; ++r) {
      const int row = static_cast<int>(r);
      ASSERT_EQ(rows.bitsOf(row), placed[r]) << c.bound << ", row " << r;
      const int id = static_cast<int>((r * 7919) % static_cast<std::size_t>(c.bound));
      std::vector<int> expected{id, c.bound - 1};
      // When id is itself c.bound - 1, both calls set the same bit, and it is listed once.
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      std::vector<int> listed;
      rows.forEach(row, [&](int b) { listed.push_back(b); });
      EXPECT_EQ(listed, expected) << c.bound << ", row " << r;
      // Two rows are apart when one starts at or after the other's end. The rows may lie in
      // different blocks, and std::less orders pointers into separate arrays, which the built-in <
      // does not promise.
      for (std::size_t other = r + 1; other < c.budgetRows; ++other)
        EXPECT_TRUE(!std::less<>()(placed[other], placed[r] + words) ||
                    !std::less<>()(placed[r], placed[other] + words))
            << c.bound << ": rows " << r << " and " << other << " overlap";
    }
  }
}

TEST(BitRows, StopAtTheBudget) {
  // A row takes whole words and is added only if all of them fit: a bound of 65 needs two, so a
  // budget of 5 gives two rows and leaves a word unused, and a bound of 200 needs four, so a
  // budget of 3 gives none.
  static const struct {
    int bound;
    std::size_t budget;
    int rows;  // rows that fit
  } cases[] = {
      {64, 0, 0}, {64, 1, 1}, {64, 5, 5}, {65, 5, 2}, {65, 6, 3}, {200, 3, 0}, {200, 4, 1},
  };
  for (const auto& c : cases) {
    bitRows rows(c.bound, c.budget);
    for (int r = 0; r < c.rows; ++r) ASSERT_EQ(rows.add(), r) << c.bound << ", " << c.budget;
    EXPECT_EQ(rows.add(), noRowLeft) << c.bound << ", " << c.budget;
    // Asked again after the refusal, add must refuse again.
    EXPECT_EQ(rows.add(), noRowLeft) << c.bound << ", " << c.budget;
  }
}

}  // namespace
