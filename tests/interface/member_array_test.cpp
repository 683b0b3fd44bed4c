/*
 * Runs the array beside a std::vector that gets the same changes, and compares size and content
 * after each step. Appending, erasing, reserving, copying, moving and comparing are mixed at
 * random, so each operation meets storage left behind by the others. A second test covers the
 * empty array and the bounds check of at().
 */
#include "interface/member_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

strings contentOf(const memberArray<std::string>& a) { return strings(a.begin(), a.end()); }

// Random operations on the array and on a std::vector model side by side;
// long strings live on the heap, so a lost or doubly freed element shows
// under the sanitizers and valgrind.
TEST(MemberArray, MatchesAVectorUnderRandomOperations) {
  // A fixed seed, so the round, step and op in a failure trace lead to the same state on the next
  // run.
  std::mt19937 random(7);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 200; ++round) {
    memberArray<std::string> array;
    strings model;
    for (int step = 0; step < 60; ++step) {
      // On an empty model, 3 and 4 match no branch and the step only repeats the checks.
      const int op = below(8);
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " op " +
                   std::to_string(op));
      if (op <= 2) {
        std::string value =
            std::string(static_cast<std::size_t>(below(3) * 20), 'x') + std::to_string(step);
        // The model must copy the value first, since the move below may leave it empty.
        model.push_back(value);
        if (op == 0)
          array.push_back(value);
        else
          array.push_back(std::move(value));
      } else if (op == 3 && !model.empty()) {
        // An element of the array itself, while the storage may move.
        const std::size_t i = static_cast<std::size_t>(below(static_cast<int>(model.size())));
        model.push_back(model[i]);
        array.push_back(array.begin()[i]);
      } else if (op == 4 && !model.empty()) {
        const std::size_t i = static_cast<std::size_t>(below(static_cast<int>(model.size())));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        array.erase(i);
      } else if (op == 5) {
        const memberArray<std::string> copy(array);
        memberArray<std::string> assigned;
        assigned = copy;
        // A second name for the same object, so that the assignment has itself as its source.
        const memberArray<std::string>& alias = assigned;
        assigned = alias;  // self-assignment keeps the content
        ASSERT_EQ(contentOf(assigned), model);
        ASSERT_TRUE(assigned == array);
        memberArray<std::string> moved(std::move(assigned));
        // The content comes back after a copy, two assignments and a move; the checks at the end
        // of the step show whether it survived.
        array = std::move(moved);
      } else if (op == 6) {
        // The request may be below the current size; size and content must stay the same either
        // way.
        array.reserve(static_cast<std::size_t>(below(100)));
      } else if (op == 7) {
        memberArray<std::string> other;
        for (const std::string& s : model) other.push_back(s);
        ASSERT_TRUE(other == array);
        if (!model.empty()) {
          // One element fewer than the array, so the two must differ whatever the strings are.
          other.erase(0);
          ASSERT_FALSE(other == array);
        }
      }
      ASSERT_EQ(array.size(), model.size());
      ASSERT_EQ(contentOf(array), model);
    }
  }
}

TEST(MemberArray, EmptyArraysAndRange) {
  const memberArray<std::string> empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_TRUE(empty == memberArray<std::string>());
  EXPECT_THROW(empty.at(0), std::out_of_range);

  memberArray<std::string> one;
  one.push_back("A");
  EXPECT_EQ(one.at(0), "A");
  // Index 1 is one past the only element, the nearest index that must throw.
  EXPECT_THROW(one.at(1), std::out_of_range);
  EXPECT_FALSE(one == empty);
  // An array emptied by erase must equal one that never held anything.
  one.erase(0);
  EXPECT_TRUE(one == empty);
}

}  // namespace
