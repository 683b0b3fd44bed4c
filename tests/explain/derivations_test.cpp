// Derivations against the plain Z of the compiled model: each step of a
// growth recorded as a derivation lies in closure(Z * R) * R, calls
// interleave with plain growths, and kept derivations are replayed.
#include "explain/derivations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "engine/growth_cases.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "test_util.h"

namespace {

using namespace growthCases;

// A stepwise growth is a derivation: from the start set, each step's names
// lie outside Z and inside closure(Z * R) * R for its schema R, and the
// steps end with what grow finds. Calls interleave with plain ones, and
// kept derivations of single names are replayed in later ones. Inputs with
// dependencies of an empty left side are among them: what follows from
// nothing joins through a step too.
TEST(Derivations, StepwiseGrowthIsADerivation) {
  std::vector<input> cases = inputs();
  input fromNothing;
  fromNothing.D = schemas({"a,b", "b,c", "c,d"});
  fromNothing.F = depset({"c->d"});
  fromNothing.F.push(dependancy(set<std::string>(), set<std::string>("b")));
  fromNothing.F.push(dependancy(set<std::string>("b"), set<std::string>("c")));
  cases.push_back(fromNothing);
  eachCase(cases, 9, [&](const compiled& c, const tuning& t, std::mt19937& rng) {
    grower g(c, t);
    growth& z = g.z;
    derivations d(c, t);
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
      const bool reached = d.grow(z, x.data(), x.data() + x.size(), want, full);
      ASSERT_EQ(reached,
                std::all_of(want.begin(), want.end(), [&](int b) { return expected[at(b)]; }));
      const std::vector<int>& order = z.z();
      const std::vector<derivations::step>& steps = d.steps();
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
          ASSERT_TRUE(closure[at(b)] && std::binary_search(c.schemas.begin(r), c.schemas.end(r), b))
              << b << " is not in closure(Z * R) * R";
        }
        for (std::size_t i2 = steps[k].first; i2 < end; ++i2) in[at(order[i2])] = 1;
      }
      if (full) {
        ASSERT_EQ(in, expected);
        if (x.size() == 1) d.keep(x[0], z);
      }
    }
  });
}

// Z of given left sides, grown and grown as a derivation, under every
// setting, against the model.
TEST(Derivations, MatchesModelZOfGivenLeftSides) {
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
      derivations steps(c, t);
      for (bool stepwise : {false, true}) {
        const int* first = k.left.data();
        const int* last = first + k.left.size();
        stepwise ? steps.grow(z, first, last, {}, true) : z.grow(first, last, {}, true);
        std::vector<int> got = z.z();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << (stepwise ? "as a derivation" : "grown");
      }
    }
}

}  // namespace
