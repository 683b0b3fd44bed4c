// Closures against the model's closure, counting and watching, from a
// base and without, run to the end or stopped and resumed; and a closure
// that holds every id on a right side, which is complete before it has
// visited the dependencies left; the counts beside their stamps.
#include "engine/closer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "shapes.h"
#include "test_util.h"

namespace {

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

tuning watching(bool always) {
  tuning t;
  t.watchPerDependency = 0;
  t.watchFixed = always ? 0 : never;
  return t;
}

// The ids that c reached, with those of the base.
std::vector<int> closureOf(const closer& c, const std::vector<std::uint64_t>& base, int names) {
  std::vector<int> out;
  for (int a = 0; a < names; ++a)
    if (c.has(a)) out.push_back(a);
  for (int a : c.reached()) EXPECT_FALSE(((base[at(a) / 64] >> (at(a) % 64)) & 1) != 0) << a;
  return out;
}

TEST(Closer, MatchesModelClosureFromAnyStartAndBase) {
  randomInputs random(41);
  std::mt19937 rng(43);
  for (int round = 0; round < 150; ++round) {
    const int alphabet = 3 + random.below(6);
    const compiled c =
        compile(random.decomposition(alphabet, 4, 3), random.dependencies(alphabet, 12, 3));
    const idLists waiting = invert(c.lefts, c.names);
    for (const bool always : {false, true}) {
      const tuning t = watching(always);
      closer closing(c, waiting, t);
      for (int call = 0; call < 6; ++call) {
        std::vector<int> x;
        for (int a = 0; a < c.names; ++a)
          if (rng() % 3 == 0) x.push_back(a);
        // A base: the closure of a part of x, closed and inside the
        // closure of x; or none.
        std::vector<int> part;
        for (int a : x)
          if (rng() % 2 == 0) part.push_back(a);
        const bool withBase = rng() % 2 == 0;
        const std::vector<std::uint64_t> base =
            wordsOf(withBase ? idsIn(modelClosureOf(c, part)) : std::vector<int>{}, c.names);
        // The base's ids on right sides given, or not counted.
        const bool counted = rng() % 2 == 0;
        const bool stopEarly = rng() % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) + (always ? ", watching" : ", counting") +
                     ", from " + dumpIds(x) + (withBase ? ", base of " + dumpIds(part) : "") +
                     (withBase && counted ? " counted" : "") +
                     (stopEarly ? ", stopped at each new id" : ""));
        closing.begin(x.data(), x.data() + x.size(), withBase ? base.data() : nullptr,
                      counted ? closing.onRightIn(base.data()) : closer::notCounted);
        if (stopEarly) {
          // Stopped at every new id, resumed until it says it is done,
          // with an id of x added again on the way (nothing changes).
          for (int runs = 0; !closing.run([](int) { return true; }); ++runs) {
            ASSERT_LT(runs, 10 * c.names + 10);
            if (!x.empty()) closing.add(x[0]);
          }
        } else {
          ASSERT_TRUE(closing.run([](int) { return false; }));
        }
        EXPECT_EQ(closureOf(closing, base, c.names), idsIn(modelClosureOf(c, x)));
      }
    }
  }
}

// a determines b and c at once; the dependencies that b waits for after
// that (each also waits for a name that nothing determines) add nothing,
// and a complete closure does not visit them. From {a, y} with the
// closure of a as its base, counted, the closure is complete at once: the
// dependencies that y waits for are never visited.
TEST(Closer, CompleteOnceItHoldsEveryIdOnARightSide) {
  std::string text = "a,b,c,y\na->b,c\n";
  const int repeats = 200;
  for (int k = 0; k < repeats; ++k)
    text += "b,x" + std::to_string(k) + "->c\ny,x" + std::to_string(k) + "->b\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  ASSERT_EQ(c.lefts.size(), 2 * static_cast<std::size_t>(repeats) + 1);
  const idLists waiting = invert(c.lefts, c.names);
  const int a = 0, y = 3;
  ASSERT_EQ(waiting.length(at(a)), 1u);
  ASSERT_EQ(waiting.length(at(y)), static_cast<std::size_t>(repeats));
  const std::vector<std::uint64_t> closureOfA = wordsOf({0, 1, 2}, c.names);
  const int start[] = {a, y};
  for (const bool always : {false, true}) {
    const tuning t = watching(always);
    closer closing(c, waiting, t);
    closing.begin(&a, &a + 1);
    ASSERT_TRUE(closing.run([](int) { return false; })) << always;
    EXPECT_EQ(closureOf(closing, wordsOf({}, c.names), c.names), (std::vector<int>{0, 1, 2}));
    EXPECT_LT(closing.work(), static_cast<std::size_t>(repeats) / 2) << always;

    ASSERT_EQ(closing.onRightIn(closureOfA.data()), 2u);
    closing.begin(start, start + 2, closureOfA.data(), closing.onRightIn(closureOfA.data()));
    ASSERT_TRUE(closing.run([](int) { return false; })) << always;
    EXPECT_EQ(closureOf(closing, closureOfA, c.names), (std::vector<int>{0, 1, 2, 3})) << always;
    EXPECT_EQ(closing.work(), 0u) << always;
  }
}

// The counts of a closure against a map cleared alongside: with 8-bit
// stamps the run crosses the wrap many times, and a count set before a
// wrap must not come back after it.
TEST(StampedCounts, MatchesMapAcrossTheWrap) {
  std::mt19937 rng(7);
  const std::size_t bound = 30;
  basicStampedCounts<std::uint8_t> counts(bound);
  std::map<std::size_t, int> model;
  for (int op = 0; op < 20000; ++op) {
    const std::size_t i = rng() % bound;
    const int fresh = static_cast<int>(rng() % 5) + 1;
    if (rng() % 4 == 0) {
      counts.clear();
      model.clear();
      continue;
    }
    const auto [place, isNew] = model.emplace(i, fresh);
    int& count = counts.at(i, [&] { return fresh; });
    ASSERT_EQ(count, place->second) << "op " << op << ", count " << i << (isNew ? ", new" : "");
    --count, --place->second;
  }
  // A count set once and not met again is fresh after any number of
  // clears, the wraps included.
  for (int clears = 1; clears <= 600; ++clears) {
    basicStampedCounts<std::uint8_t> once(2);
    once.at(0, [] { return 7; }) = 6;
    for (int k = 0; k < clears; ++k) once.clear(), once.at(1, [] { return 1; });
    ASSERT_EQ(once.at(0, [] { return 3; }), 3) << "after " << clears << " clears";
  }
}

}  // namespace
