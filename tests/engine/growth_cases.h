// What the tests of the growth of Z and of derivations stand on: the
// settings that change the growth's path, a growth made for one compiled
// input, and inputs of every shape that the growth meets.
#ifndef FDPRESERVE_GROWTH_CASES_H
#define FDPRESERVE_GROWTH_CASES_H

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "engine/growth.h"
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "interface/compile_sets.h"
#include "shapes.h"
#include "test_util.h"

namespace growthCases {

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

// The settings that change the growth's path: kept closures, kept Z, their
// budget, schemas that keep their closure, and the closure's two ways.
inline const struct {
  const char* name;
  std::function<void(tuning&)> change;
} settings[] = {
    {"defaults", [](tuning&) {}},
    {"keep every closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = 0; }},
    {"keep no closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = never; }},
    {"kept closures of reached names never asked", [](tuning& t) { t.coverWithin = 0; }},
    {"closures without their shortcuts", [](tuning& t) { t.shortClosures = false; }},
    {"keep every closure, their lower bounds asked for any names left",
     [](tuning& t) { t.keepPerName = 0, t.keepFixed = 0, t.coverWithin = never; }},
    {"room for two kept sets",
     [](tuning& t) {
       t.rowWordsBudget = 2, t.rowWordsPerId = 0, t.keepPerName = 0, t.keepFixed = 0;
     }},
    {"no room", [](tuning& t) { t.rowWordsBudget = 0, t.rowWordsPerId = 0; }},
    {"every schema visited again keeps its closure",
     [](tuning& t) { t.residentWidth = 0, t.residentSchemas = never; }},
    {"no schema keeps its closure", [](tuning& t) { t.residentSchemas = 0; }},
    {"schemas of the start set marked", [](tuning& t) { t.startSchemasListed = 0; }},
    {"always watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = 0; }},
    {"never watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = never; }},
};

// What a growth of Z stands on, made for one compiled input.
struct grower {
  grower(const compiled& c, const tuning& t)
      : index(std::in_place, c, t),
        caches(c, index, t),
        waiting(invert(c.lefts, c.names)),
        z(c, waiting, t, caches) {}
  std::optional<schemaIndex> index;  // reset by the caches once asked
  singleNameCaches caches;
  const idLists waiting;
  growth z;
};

inline std::vector<input> inputs() {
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

// Calls body(c, t, rng) for every setting and every one of cases, under a
// trace that names both; rng starts from seed for each setting.
template <typename Body>
void eachCase(const std::vector<input>& cases, unsigned seed, Body body) {
  for (const auto& s : settings) {
    tuning t;
    s.change(t);
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const compiled c = compile(cases[i].D, cases[i].F);
      SCOPED_TRACE(std::string(s.name) + ", input " + std::to_string(i) + ": " + dump(cases[i].D) +
                   "with " + dump(cases[i].F));
      body(c, t, rng);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace growthCases

#endif  // FDPRESERVE_GROWTH_CASES_H
