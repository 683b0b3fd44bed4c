// The growth of Z against the plain Z of the compiled model, called for
// left sides in random order, with and without wanted names, stopping
// early or growing to the end, while the single-name caches fill between
// calls: each call must stand alone.
#include "engine/growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "engine/growth_cases.h"
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "shapes.h"
#include "test_util.h"

namespace {

using namespace growthCases;

TEST(Growth, MatchesModelZInAnyOrderOfCalls) {
  const std::vector<input> cases = inputs();
  eachCase(cases, 5, [&](const compiled& c, const tuning& t, std::mt19937& rng) {
    grower g(c, t);
    singleNameCaches& caches = g.caches;
    growth& z = g.z;
    // Left sides: those of F, single names and the empty set.
    std::vector<std::vector<int>> lefts;
    for (std::size_t d = 0; d < c.lefts.size(); ++d)
      lefts.emplace_back(c.lefts.begin(d), c.lefts.end(d));
    for (int a = 0; a < c.names; ++a) lefts.push_back({a});
    lefts.emplace_back();
    for (std::size_t call = 0; call < 3 * lefts.size(); ++call) {
      const std::vector<int>& x = lefts[rng() % lefts.size()];
      const std::vector<char> expected = modelZOf(c, x);
      std::vector<int> want;
      for (int b = 0; b < c.names; ++b)
        if (rng() % 4 == 0) want.push_back(b);
      std::shuffle(want.begin(), want.end(), rng);
      const bool full = rng() % 3 == 0;
      const bool keep = full && x.size() == 1 && caches.reachedOf(x[0]) == noId;
      if (keep) caches.beginReached(x[0]), want.clear();
      SCOPED_TRACE("Z of " + dumpIds(x) + (full ? " to the end" : "") + ", wanting " +
                   dumpIds(want));

      const bool reached = z.grow(x.data(), x.data() + x.size(), want, full);
      const bool all =
          std::all_of(want.begin(), want.end(), [&](int b) { return expected[at(b)]; });
      ASSERT_EQ(reached, all);
      std::vector<int> got = z.z();
      std::sort(got.begin(), got.end());
      ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << dumpIds(got);
      for (int b : got) ASSERT_TRUE(expected[at(b)]) << b << " is not in Z";
      for (int a : x) ASSERT_TRUE(std::binary_search(got.begin(), got.end(), a)) << a;
      const std::vector<std::uint64_t> words = wordsOf(got, c.names);
      ASSERT_TRUE(std::equal(words.begin(), words.end(), z.zWords())) << "Z as bits";
      ASSERT_EQ(z.zCount(), got.size()) << "ids of Z";
      ASSERT_EQ(z.zJoinable(), got == joinableIds(c)) << "Z of every name that joins";
      // What Z lacks of want is in a kept Z that joined it.
      if (reached) {
        for (int b : want)
          ASSERT_TRUE(std::binary_search(got.begin(), got.end(), b) ||
                      std::any_of(got.begin(), got.end(),
                                  [&](int a) {
                                    const int row = caches.reachedOf(a);
                                    return row >= 0 && caches.rows().has(row, b);
                                  }))
              << b;
      }
      if (full) {
        ASSERT_EQ(got, idsIn(expected));
      }
      if (keep) caches.keepReached(x[0], z.zWords(), z.zCount(), z.zJoinable());
    }
  });
}

// Only wanted names, or the end, stop a growth: with nothing wanted a
// growth that is not full is done at once, and a full one finds all of Z.
TEST(Growth, NothingWantedNeedsNoGrowth) {
  const std::string text = "a,b\nb,c\na->b\nb->c\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  const tuning t;
  grower g(c, t);
  growth& z = g.z;
  const int a = 0;
  EXPECT_TRUE(z.grow(&a, &a + 1, {}, false));
  EXPECT_TRUE(z.grow(&a, &a + 1, {}, true));
  std::vector<int> got = z.z();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
}

}  // namespace
