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
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "shapes.h"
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

// What a growth of Z stands on, made for one compiled input.
struct grower {
  grower(const compiled& c, const tuning& t)
      : index(c, t),
        caches(c, index, t),
        waiting(invert(c.lefts, c.names)),
        z(c, waiting, t, caches) {}
  const schemaIndex index;
  singleNameCaches caches;
  const idLists waiting;
  growth z;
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
        if (keep) caches.keepReached(x[0], z.zWords());
      }
    }
  }
}

// A stepwise growth is a derivation: from the start set, each step's names
// lie outside Z and inside closure(Z * R) * R for its schema R, and the
// steps end with what grow finds. Calls interleave with plain ones, and
// kept derivations of single names are replayed in later ones. Inputs with
// dependencies of an empty left side are among them: what follows from
// nothing joins through a step too.
TEST(Growth, StepwiseGrowthIsADerivation) {
  std::vector<input> cases = inputs();
  input fromNothing;
  fromNothing.D = schemas({"a,b", "b,c", "c,d"});
  fromNothing.F = depset({"c->d"});
  fromNothing.F.push(dependancy(set<std::string>(), set<std::string>("b")));
  fromNothing.F.push(dependancy(set<std::string>("b"), set<std::string>("c")));
  cases.push_back(fromNothing);
  for (const auto& s : settings) {
    tuning t;
    s.change(t);
    std::mt19937 rng(9);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const compiled c = compile(cases[i].D, cases[i].F);
      SCOPED_TRACE(std::string(s.name) + ", input " + std::to_string(i) + ": " + dump(cases[i].D) +
                   "with " + dump(cases[i].F));
      grower g(c, t);
      growth& z = g.z;
      for (int call = 0; call < 4 * c.names + 4; ++call) {
        std::vector<int> x;
        for (int a = 0; a < c.names; ++a)
          if (rng() % 3 == 0) x.push_back(a);
        if (rng() % 2 == 0 && c.names > 0) x = {static_cast<int>(rng() % at(c.names))};
        std::vector<int> want;
        for (int b = 0; b < c.names; ++b)
          if (rng() % 4 == 0) want.push_back(b);
        const bool full = rng() % 2 == 0;
        SCOPED_TRACE("Z of " + dumpIds(x) + (full ? " to the end" : "") + ", wanting " +
                     dumpIds(want));
        if (rng() % 3 == 0) z.grow(x.data(), x.data() + x.size(), want, full);
        const std::vector<char> expected = modelZOf(c, x);
        const bool reached = z.growStepwise(x.data(), x.data() + x.size(), want, full);
        ASSERT_EQ(reached,
                  std::all_of(want.begin(), want.end(), [&](int b) { return expected[at(b)]; }));
        const std::vector<int>& order = z.z();
        const std::vector<growth::step>& steps = z.steps();
        const std::size_t start = steps.empty() ? order.size() : steps[0].first;
        ASSERT_EQ(start, x.size());
        std::vector<char> in(at(c.names), 0);
        for (std::size_t i2 = 0; i2 < start; ++i2) in[at(order[i2])] = 1;
        for (int a : x) ASSERT_TRUE(in[at(a)]) << a;
        for (std::size_t k = 0; k < steps.size(); ++k) {
          const std::size_t r = at(steps[k].schema);
          std::vector<int> w;
          for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
            if (in[at(*a)]) w.push_back(*a);
          const std::vector<char> closure = modelClosureOf(c, w);
          const std::size_t end = k + 1 < steps.size() ? steps[k + 1].first : order.size();
          ASSERT_LT(steps[k].first, end) << "an empty step";
          for (std::size_t i2 = steps[k].first; i2 < end; ++i2) {
            const int b = order[i2];
            ASSERT_FALSE(in[at(b)]) << b << " is in Z already";
            ASSERT_TRUE(closure[at(b)] &&
                        std::binary_search(c.schemas.begin(r), c.schemas.end(r), b))
                << b << " is not in closure(Z * R) * R";
          }
          for (std::size_t i2 = steps[k].first; i2 < end; ++i2) in[at(order[i2])] = 1;
        }
        if (full) {
          ASSERT_EQ(in, expected);
          if (x.size() == 1) z.keepDerivation(x[0]);
        }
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
      grower g(c, t);
      growth& z = g.z;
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
