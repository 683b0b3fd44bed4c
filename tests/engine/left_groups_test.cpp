// Grouping by left side against a plain map from left side to group.
#include "engine/left_groups.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "compiled_model.h"

namespace {

// The groups a map from the left side's list to its members makes: groups
// in the order of their first member, members in their order in ds.
std::vector<std::vector<int>> modelGroups(const idLists& lefts, const std::vector<int>& ds) {
  std::map<std::vector<int>, std::size_t> groupOf;
  std::vector<std::vector<int>> groups;
  for (int d : ds) {
    const std::vector<int> left(lefts.begin(at(d)), lefts.end(at(d)));
    const auto found = groupOf.emplace(left, groups.size());
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(d);
  }
  return groups;
}

TEST(GroupByLeft, MatchesMapOfLeftSides) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    // Few distinct left sides over few ids, so that groups are large, or
    // many, so that the table fills; the empty left side too. Sides that
    // pack into one word and sides that do not: small ids, and ids spread
    // up to 2^21, of which only three fit in a word.
    const auto names = static_cast<unsigned>(1 + rng() % (round % 2 ? 4 : 40));
    const unsigned spread = round % 3 == 0 ? 50021 : 1;
    idLists lefts;
    const std::size_t count = rng() % 200;
    for (std::size_t d = 0; d < count; ++d) {
      for (unsigned a = 0; a < names; ++a)
        if (rng() % 3 == 0) lefts.items.push_back(static_cast<int>(a * spread));
      lefts.close();
    }
    std::vector<int> ds;
    for (std::size_t d = 0; d < count; ++d)
      if (rng() % 4 != 0) ds.push_back(static_cast<int>(d));
    std::shuffle(ds.begin(), ds.end(), rng);
    const std::vector<std::vector<int>> expected = modelGroups(lefts, ds);

    std::vector<int> grouped = ds;
    const std::vector<std::uint32_t> bounds = groupByLeft(lefts, grouped);
    ASSERT_EQ(bounds.size(), expected.size() + 1) << "round " << round;
    ASSERT_EQ(bounds.front(), 0u);
    ASSERT_EQ(bounds.back(), ds.size());
    for (std::size_t g = 0; g < expected.size(); ++g) {
      const std::vector<int> members(grouped.begin() + static_cast<std::ptrdiff_t>(bounds[g]),
                                     grouped.begin() + static_cast<std::ptrdiff_t>(bounds[g + 1]));
      ASSERT_EQ(members, expected[g]) << "round " << round << ", group " << g << ": "
                                      << dumpIds(members) << " instead of " << dumpIds(expected[g]);
    }
  }
}

}  // namespace
