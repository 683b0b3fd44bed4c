// The first step against a scan of every schema: what it passes is
// trivial or held by some schema, and what it leaves is neither, whether
// it looks at the nearby schemas first or not, and whether the index
// knows the pairs of every dependency or only of those left, or when both
// are found in one walk.
#include "engine/inside_one_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "interface/compile_sets.h"
#include "shapes.h"
#include "test_util.h"
#include "text/compiled.h"

namespace {

// Whether some schema of c holds every name of dependency d, or d is
// trivial.
bool passesByScan(const compiled& c, std::size_t d) {
  std::vector<int> both;
  std::set_union(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                 std::back_inserter(both));
  if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
    return true;
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (std::includes(c.schemas.begin(r), c.schemas.end(r), both.begin(), both.end())) return true;
  return false;
}

TEST(InsideOneSchema, LeavesExactlyWhatNoSchemaHolds) {
  // Schemas listed in the order of their dependencies, with a schema left
  // out, schemas holding a left side only and schemas after their turn:
  // the nearby schemas pass many, the index the rest. Pairs only, so that
  // the masks do not answer. Looked at nearby for every dependency, or
  // after a miss for one in three only.
  tuning every, some;
  every.maskSchemas = some.maskSchemas = 0;
  some.nearbyMissesInARow = 1, some.nearbyRestEvery = 3;
  for (const tuning& settings : {every, some}) {
    SCOPED_TRACE(settings.nearbyRestEvery == 3 ? "one in three after a miss" : "every one");
    shaper g(5);
    std::size_t passedNear = 0;  // by the nearby schemas, in all rounds
    for (int round = 0; round < 200; ++round) {
      const input in = g.inOrder(g.between(1, round < 100 ? 8 : 80), round % 2 ? 6 : 60, 3);
      const compiled c = compile(in.D, in.F);
      SCOPED_TRACE("round " + std::to_string(round) + ": " + dump(in.D) + "with " + dump(in.F));
      std::vector<int> expected;
      for (std::size_t d = 0; d < c.lefts.size(); ++d)
        if (!passesByScan(c, d)) expected.push_back(static_cast<int>(d));
      // Both steps in one walk, through the pairs and through the masks.
      EXPECT_EQ(neitherTrivialNorInOneSchema(c, schemaIndex(c, settings)), expected) << "pairs";
      EXPECT_EQ(neitherTrivialNorInOneSchema(c, schemaIndex(c, tuning{})), expected) << "masks";
      for (const bool near : {false, true}) {
        const std::vector<int> candidates = notTrivial(c, near, settings);
        // Every dependency that the nearby schemas pass does pass.
        for (std::size_t d = 0; d < c.lefts.size(); ++d) {
          if (!std::binary_search(candidates.begin(), candidates.end(), static_cast<int>(d))) {
            EXPECT_TRUE(passesByScan(c, d)) << "dependency " << d << ", near " << near;
          }
        }
        if (near) passedNear += notTrivial(c, false, settings).size() - candidates.size();
        const schemaIndex everyPair(c, settings);
        const schemaIndex askedPairs(c, settings, &candidates);
        EXPECT_EQ(notInOneSchema(c, everyPair, candidates), expected) << "near " << near;
        EXPECT_EQ(notInOneSchema(c, askedPairs, candidates), expected) << "near " << near;
      }
    }
    EXPECT_GT(passedNear, 0u);
  }
}

TEST(InsideOneSchema, LooksNearbyWhereASampleIsHeldThere) {
  // Schemas in the order of their dependencies hold nearly every sampled
  // dependency near the last one; shuffled, few. Pairs only, so that the
  // look is asked at all.
  tuning pairs, sampleOfOne, anyShare, noneKept, noLook;
  pairs.maskSchemas = sampleOfOne.maskSchemas = anyShare.maskSchemas = 0;
  noneKept.maskSchemas = noLook.maskSchemas = 0;
  sampleOfOne.nearbySample = 1;
  anyShare.nearbyKeepPercent = 0;
  noneKept.nearbyKeepPercent = 101;
  noLook.tryRecentSchemas = false;
  shaper g(11);
  const input ordered = g.inOrder(300, 400, 2);
  const input shuffled = g.anyOrder(4, 300, 520, 3000);
  const struct {
    const char* name;
    const input& in;
    const tuning& settings;
    bool looks;
  } cases[] = {
      {"in order", ordered, pairs, true},
      {"in order, a sample of one", ordered, sampleOfOne, true},
      {"in order, no share kept", ordered, noneKept, false},
      {"in order, no look", ordered, noLook, false},
      {"in order, masks", ordered, tuning{}, false},
      {"any order", shuffled, pairs, false},
      {"any order, any share kept", shuffled, anyShare, true},
  };
  for (const auto& k : cases)
    EXPECT_EQ(looksNearby(compile(k.in.D, k.in.F), k.settings), k.looks) << k.name;
}

}  // namespace
