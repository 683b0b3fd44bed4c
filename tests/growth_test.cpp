// The growth of Z against the plain Z of the compiled model, called for
// left sides in random order, with and without wanted names, stopping
// early or growing to the end, while the single-name caches fill between
// calls: each call must stand alone.
#include "growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "loaders.h"
#include "schema_index.h"
#include "shapes.h"
#include "single_names.h"
#include "test_util.h"

namespace {

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

// The settings that change the growth's path: kept closures, kept Z, their
// budget, schemas that keep their closure, and the closure's two ways.
const struct {
  const char* name;
  std::function<void(tuning&)> change;
} settings[] = {
    {"defaults", [](tuning&) {}},
    {"keep every closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = 0; }},
    {"keep no closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = never; }},
    {"room for two kept sets",
     [](tuning& t) {
       t.rowWordsBudget = 2, t.rowWordsPerId = 0, t.keepPerName = 0, t.keepFixed = 0;
     }},
    {"no room", [](tuning& t) { t.rowWordsBudget = 0, t.rowWordsPerId = 0; }},
    {"every schema visited again keeps its closure",
     [](tuning& t) { t.residentWidth = 0, t.residentSchemas = never; }},
    {"no schema keeps its closure", [](tuning& t) { t.residentSchemas = 0; }},
    {"always watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = 0; }},
    {"never watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = never; }},
};

std::vector<input> inputs() {
  std::vector<input> out;
  shaper g(77);
  for (int round = 0; round < 12; ++round) {
    out.push_back(g.keptClosures(4, 6));
    out.push_back(g.cycles(6));
    out.push_back(g.sharedLeftNames(3, 10));
    out.push_back(g.paddedChain(g.between(3, 7), g.between(1, 3), 1, 3));
    out.push_back(g.wideLeftSides(4, 10));
    out.push_back(g.wideSchema(g.between(3, 8)));
  }
  randomInputs random(78);
  for (int round = 0; round < 60; ++round) {
    const int alphabet = 3 + random.below(6);
    out.push_back({random.decomposition(alphabet, 6, 4), random.dependencies(alphabet, 10, 3)});
  }
  return out;
}

TEST(Growth, MatchesModelZInAnyOrderOfCalls) {
  const std::vector<input> cases = inputs();
  for (const auto& s : settings) {
    tuning t;
    s.change(t);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const compiled c = compile(cases[i].D, cases[i].F);
      SCOPED_TRACE(std::string(s.name) + ", input " + std::to_string(i) + ": " + dump(cases[i].D) +
                   "with " + dump(cases[i].F));
      const schemaIndex index(c, t);
      singleNameCaches caches(c, index, t);
      growth z(c, t, caches);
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
        if (reached) {
          for (int b : want) ASSERT_TRUE(std::binary_search(got.begin(), got.end(), b)) << b;
        }
        if (full) {
          ASSERT_EQ(got, idsIn(expected));
        }
        if (keep) caches.keepReached(x[0], z.z());
      }
    }
  }
}

// Z of given left sides, grown and grown as a derivation, under every
// setting, against the model.
TEST(Growth, MatchesModelZOfGivenLeftSides) {
  static const struct {
    const char* name;
    const char* text;
    std::vector<int> left;  // ids, in order of first appearance in text
  } cases[] = {
      // x 0, a 1, y 2, a2 3, b 4, c 5. Z visits {a, a2, b, c} with a2, then
      // with a as well: that visit must take both b and c (through b), and
      // nothing visits the schema after it.
      {"a visit that takes two names, the last of the schema",
       "x,a\ny,a2\na,a2,b,c\nx->a\ny->a2\na,a2->b\nb->c\n",
       {0, 2}},
  };
  for (const auto& k : cases)
    for (const auto& s : settings) {
      SCOPED_TRACE(std::string(k.name) + ", " + s.name);
      tuning t;
      s.change(t);
      const compiled c = compile(CreateDecomposition(k.text), CreateDepset(k.text));
      const schemaIndex index(c, t);
      singleNameCaches caches(c, index, t);
      growth z(c, t, caches);
      const std::vector<int> expected = idsIn(modelZOf(c, k.left));
      for (bool stepwise : {false, true}) {
        const int* first = k.left.data();
        const int* last = first + k.left.size();
        stepwise ? z.growStepwise(first, last, {}, true) : z.grow(first, last, {}, true);
        std::vector<int> got = z.z();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << (stepwise ? "as a derivation" : "grown");
      }
    }
}

// Only wanted names, or the end, stop a growth: with nothing wanted a
// growth that is not full is done at once, and a full one finds all of Z.
TEST(Growth, NothingWantedNeedsNoGrowth) {
  const std::string text = "a,b\nb,c\na->b\nb->c\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  const tuning t;
  const schemaIndex index(c, t);
  singleNameCaches caches(c, index, t);
  growth z(c, t, caches);
  const int a = 0;
  EXPECT_TRUE(z.grow(&a, &a + 1, {}, false));
  EXPECT_TRUE(z.grow(&a, &a + 1, {}, true));
  std::vector<int> got = z.z();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
}

}  // namespace
