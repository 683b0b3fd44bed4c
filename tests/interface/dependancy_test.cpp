/*
 * Checks a dependency as a value: how text is split into its two sides, when two are equal, and
 * that copies share nothing with their source. Sides are compared as ordered lists with repeats,
 * so the order and number of names matter throughout. Text with no arrow must throw, which makes
 * the default constructor the way to get sides without names.
 */
#include "interface/dependancy.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using list = std::vector<std::string>;

// Keeps order and repeats, so a side that dropped the second A of "A, A" would fail.
list membersOf(const set<std::string>& s) { return list(s.begin(), s.end()); }

TEST(Dependancy, TextSplitsAtTheFirstArrow) {
  static const struct {
    const char* text;
    list left;
    list right;
  } cases[] = {
      {"A, B -> C, D", {"A", "B"}, {"C", "D"}},
      {"A->B", {"A"}, {"B"}},
      {"  A  ->  B  ", {"A"}, {"B"}},
      {"A -> B -> C", {"A"}, {"B -> C"}},
      {"A -> B, C -> D", {"A"}, {"B", "C -> D"}},
      {"-> B", {""}, {"B"}},
      {"A ->", {"A"}, {""}},
      {"->", {""}, {""}},
      {"A, A -> B", {"A", "A"}, {"B"}},
      {"A,,B->C,", {"A", "", "B"}, {"C", ""}},
      {"A-->B", {"A-"}, {"B"}},
      {"A->->B", {"A"}, {"->B"}},
      {"A->>B", {"A"}, {">B"}},
      {"\tA->B\t", {"\tA"}, {"B\t"}},
  };
  // The first "->" decides: in "A-->B" it starts at the second hyphen, which leaves "A-" on the
  // left, and in "A -> B, C -> D" the later arrow stays inside the name "C -> D". Blanks around
  // names go, tabs stay.
  for (const auto& c : cases) {
    const dependancy d(c.text);
    SCOPED_TRACE(std::string("text \"") + c.text + "\" gave " + dump(d));
    EXPECT_EQ(membersOf(d.getA()), c.left);
    EXPECT_EQ(membersOf(d.getB()), c.right);
  }
}

TEST(Dependancy, EqualWhenBothSidesArePositionallyEqual) {
  // nullptr stands for the default dependancy, whose sides hold no name.
  static const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"A->B", "  A  ->  B  ", true}, {"A,B->C", "A , B->C", true}, {"A,B->C", "B,A->C", false},
      {"A->B", "A->B,B", false},      {"A->B", "B->A", false},      {"A->B,C", "A->C,B", false},
      {nullptr, nullptr, true},       {nullptr, "->", false},
  };
  // The default value needs its own branch because an empty text has no arrow and would throw. It
  // differs from "->", whose sides each hold one empty name.
  const auto make = [](const char* text) {
    return text == nullptr ? dependancy() : dependancy(text);
  };
  for (const auto& c : cases) {
    const dependancy a = make(c.a), b = make(c.b);
    SCOPED_TRACE(dump(a) + " vs " + dump(b));
    EXPECT_EQ(a == b, c.equal);
    // Asked in both directions, since equality must not depend on which operand comes first.
    EXPECT_EQ(b == a, c.equal);
    EXPECT_EQ(a != b, !c.equal);
  }
}

TEST(Dependancy, CopiesAndAccessorsAreIndependentValues) {
  const dependancy original("A, B -> C");
  const dependancy copy(original);
  dependancy assigned("X->Y");
  assigned = original;
  EXPECT_TRUE(copy == original);
  EXPECT_TRUE(assigned == original);

  set<std::string> left = original.getA();
  set<std::string> right = original.getB();
  EXPECT_TRUE(left == set<std::string>("A,B"));
  EXPECT_TRUE(right == set<std::string>("C"));
  // Changes the returned sides; the original is then read again and must still hold A, B and C.
  left.push("Z");
  right.pop("C");
  EXPECT_TRUE(original.getA() == set<std::string>("A,B")) << dump(original);
  EXPECT_TRUE(original.getB() == set<std::string>("C")) << dump(original);

  const dependancy none;
  EXPECT_EQ(none.getA().getN(), 0);
  EXPECT_EQ(none.getB().getN(), 0);
}

// The arrow must be the two characters side by side, so "A- >B" is refused too.
TEST(Dependancy, TextWithoutArrowIsRefused) {
  for (const char* text : {"A,B", "", "A-B", "A>B", "A- >B"})
    EXPECT_THROW(dependancy{text}, std::invalid_argument) << text;
}

}  // namespace
