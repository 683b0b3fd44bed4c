// The one hash: equal lists hash alike and short lists hash apart.
#include "base/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "compiled_model.h"

namespace {

// Every list of up to three ids below 5 hashes differently from every
// other: order, length and repeats all count.
TEST(HashIds, DistinctShortListsHashApart) {
  std::vector<std::vector<int>> lists{{}};
  for (std::size_t from = 0; from < lists.size() && lists.size() < 200; ++from)
    if (lists[from].size() < 3)
      for (int id = 0; id < 5; ++id) {
        std::vector<int> longer = lists[from];
        longer.push_back(id);
        lists.push_back(longer);
      }
  std::set<std::uint64_t> hashes;
  for (const std::vector<int>& list : lists) {
    const std::uint64_t h = hashIds(list.data(), list.data() + list.size());
    EXPECT_EQ(h, hashIds(list.data(), list.data() + list.size()));
    EXPECT_TRUE(hashes.insert(h).second) << dumpIds(list);
  }
}

}  // namespace
