/*
 * Checks set<T> as an ordered sequence of members: splitting a text into pieces, the operators ==,
 * <=, * and +, adding, removing and indexing. Results are mostly flattened into a plain vector of
 * strings and compared position by position, so a wrong order fails just as a wrong member does.
 * Tables of small cases pin the rules, random lists are compared with plain list code, and larger
 * inputs show that no size limit applies. How a set is built matters throughout: a text keeps its
 * repeats, while push refuses them.
 */
#include "interface/set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interface/dependancy.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;
using list = std::vector<std::string>;

list membersOf(const set<std::string>& s) { return list(s.begin(), s.end()); }

// Goes through pushNew, not push, because the model test needs left operands that still hold their
// repeats. An empty list gives a set without members, which no text can give: "" already makes one
// empty member.
set<std::string> fromList(const list& names) {
  set<std::string> out;
  for (const std::string& name : names) out.pushNew(name);
  return out;
}

// nullptr stands for set(), which differs from the set made from "".
set<std::string> attr(const char* text) {
  return text == nullptr ? set<std::string>() : set<std::string>(text);
}

// Keeps set() and "" apart in failure messages, and never builds a std::string from a null
// pointer.
std::string show(const char* text) {
  return text == nullptr ? "set()" : "\"" + std::string(text) + "\"";
}

// Only the space character goes; a tab, carriage return or newline stops the trimming, so " \r A"
// loses its first space but keeps the one after \r. The \xA0 literals are split in two because the
// hex escape would otherwise swallow the A as another digit.
TEST(Trim, StripsOnlyBlanksAtBothEnds) {
  static const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"  A B  ", "A B"},
      {"   ", ""},
      {"", ""},
      {"A", "A"},
      {" A", "A"},
      {"A ", "A"},
      {"\tA", "\tA"},
      {"A\t ", "A\t"},
      {" \r A", "\r A"},
      {"A\r\n", "A\r\n"},
      {"\xA0"
       "A",
       "\xA0"
       "A"},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    trim(s);
    EXPECT_EQ(s, c.expected) << "trim(\"" << c.text << "\")";
  }
}

// A text with n commas gives n + 1 pieces, each trimmed and none dropped: "A,,B" has three members
// and "" has one, the empty name.
TEST(SetText, EveryPieceKeptInTextOrder) {
  static const struct {
    // A std::string, not a const char*, so that the case with an embedded zero byte keeps its full
    // length.
    std::string text;
    list expected;
  } cases[] = {
      {"A,B", {"A", "B"}},
      {" A ,  B ", {"A", "B"}},
      {"A,,B", {"A", "", "B"}},
      {"A,", {"A", ""}},
      {",A", {"", "A"}},
      {"", {""}},
      {"   ", {""}},
      {",", {"", ""}},
      {" , ", {"", ""}},
      {"A,A", {"A", "A"}},
      {"A B,D", {"A B", "D"}},
      {"\tA,B\r", {"\tA", "B\r"}},
      {"a,A", {"a", "A"}},
      {"A\0B,C"s, {"A\0B"s, "C"}},
      {"A->B,C", {"A->B", "C"}},
  };
  for (const auto& c : cases) {
    const set<std::string> s(c.text);
    EXPECT_EQ(membersOf(s), c.expected) << "text \"" << c.text << "\"";
    EXPECT_EQ(s.getN(), static_cast<int>(c.expected.size())) << c.text;
  }
}

TEST(SetText, NoBoundOnTheNumberOfPieces) {
  std::string text;
  list expected;
  for (int i = 0; i < 250; ++i) {
    if (i > 0) text += " , ";
    text += "N" + std::to_string(i);
    expected.push_back("N" + std::to_string(i));
  }
  EXPECT_EQ(membersOf(set<std::string>(text)), expected);
  // 200000 commas separate 200001 empty pieces, all equal, so this also fails if repeats are
  // merged.
  EXPECT_EQ(set<std::string>(std::string(200000, ',')).getN(), 200001);
}

TEST(SetAlgebra, EqualityIsPositional) {
  static const struct {
    const char* left;
    const char* right;
    bool equal;
  } cases[] = {
      {"A,B", "A,B", true}, {"A,B", " A , B ", true}, {"A,B", "B,A", false},
      {"A,A", "A", false},  {nullptr, nullptr, true}, {nullptr, "", false},
      {"", "", true},       {"a", "A", false},        {"A,B", "A,B,C", false},
      {"A,", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.left) + " == " + show(c.right));
    EXPECT_EQ(attr(c.left) == attr(c.right), c.equal);
    // The swapped comparison checks that equality is symmetric, also when one side is longer or
    // has no members.
    EXPECT_EQ(attr(c.right) == attr(c.left), c.equal);
  }
}

// Each left member must occur somewhere on the right, however often. The empty name counts as a
// member: "" is not within "A", but is within "A,", which splits into "A" and "".
TEST(SetAlgebra, SubsetIgnoresOrderAndRepeats) {
  static const struct {
    const char* left;
    const char* right;
    bool subset;
  } cases[] = {
      {"A,B", "B,A", true}, {"B,A", "A,B", true},  {nullptr, "A", true}, {nullptr, nullptr, true},
      {"", "A", false},     {"", "A,", true},      {"A,B", "A", false},  {"A,A", "A", true},
      {"A", "A,A", true},   {"A", nullptr, false}, {"a", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.left) + " <= " + show(c.right));
    EXPECT_EQ(attr(c.left) <= attr(c.right), c.subset);
  }
}

// Repeats on the left collapse even when the other side adds nothing: "A,A,B" + set() gives A, B.
// For '*' the left side sets the order, so ",A" * "A," gives the empty name first, then A.
TEST(SetAlgebra, IntersectionAndUnionOrder) {
  static const struct {
    const char* left;
    char op;
    const char* right;
    list expected;
  } cases[] = {
      {"D,B,A", '*', "A,B", {"B", "A"}},
      {nullptr, '*', "A,B", {}},
      {"A,B", '*', nullptr, {}},
      {"A,A,B", '*', "A", {"A"}},
      {"A,B", '*', "C,D", {}},
      {",A", '*', "A,", {"", "A"}},
      {"B,A", '+', "A,D", {"B", "A", "D"}},
      {"A,A,B", '+', nullptr, {"A", "B"}},
      {nullptr, '+', "B,A", {"B", "A"}},
      {"A,B", '+', "B,A", {"A", "B"}},
      {"B,A,B", '+', "A", {"B", "A"}},
      {"A", '+', ",A,C,", {"A", "", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.left) + " " + c.op + " " + show(c.right));
    const set<std::string> result =
        c.op == '*' ? attr(c.left) * attr(c.right) : attr(c.left) + attr(c.right);
    EXPECT_EQ(membersOf(result), c.expected) << dump(result);
  }
}

// Against plain list code: intersection keeps the left order, each name
// once; union lays out the left's distinct names, then the right's new ones.
TEST(SetAlgebra, MatchesListModel) {
  randomInputs random(3);
  const auto distinctAppend = [](list& out, const std::string& name) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (int round = 0; round < 2000; ++round) {
    list left, right;
    // The length is drawn once, when the loop starts; each turn then draws one name.
    for (int i = random.below(7); i > 0; --i) left.push_back(random.name(4));
    for (int i = random.below(7); i > 0; --i) right.push_back(random.name(4));
    const set<std::string> L = fromList(left), R = fromList(right);
    SCOPED_TRACE(dump(L) + " and " + dump(R));

    // For left B, A, B and right A, C, meet becomes A and join becomes B, A, C.
    list meet, join;
    for (const std::string& a : left)
      if (std::find(right.begin(), right.end(), a) != right.end()) distinctAppend(meet, a);
    for (const std::string& a : left) distinctAppend(join, a);
    for (const std::string& a : right) distinctAppend(join, a);
    // all_of is true for an empty left list, matching the rule that set() lies within every set.
    const bool subset = std::all_of(left.begin(), left.end(), [&](const std::string& a) {
      return std::find(right.begin(), right.end(), a) != right.end();
    });

    // ASSERT ends the test at the first round that differs, instead of reporting up to 2000 of
    // them.
    ASSERT_EQ(membersOf(L * R), meet);
    ASSERT_EQ(membersOf(L + R), join);
    ASSERT_EQ(L <= R, subset);
    // The fixed-point loops rely on this: a union equals a left operand
    // without repeats exactly when nothing new came in, and never equals
    // one with a repeat.
    list distinct;
    for (const std::string& a : left) distinctAppend(distinct, a);
    // Equal sizes mean that left had no repeat. With left A, A and an empty right, the union is
    // just A, shorter than L, so the two cannot be equal.
    if (distinct.size() == left.size())
      ASSERT_EQ((L + R) == L, R <= L);
    else
      ASSERT_FALSE((L + R) == L);
  }
}

TEST(SetAlgebra, LargeUnionHasNoBound) {
  set<std::string> evens, odds;
  for (int i = 0; i < 300; i += 2) evens.push("N" + std::to_string(i));
  for (int i = 1; i < 300; i += 2) odds.push("N" + std::to_string(i));
  const set<std::string> all = evens + odds;
  ASSERT_EQ(all.getN(), 300);
  EXPECT_EQ(all[0], "N0");
  // The 150 even names fill positions 0 to 149, so the first odd name lands at 150.
  EXPECT_EQ(all[150], "N1");
  EXPECT_EQ(all[299], "N299");
}

TEST(SetPush, RefusesAMemberEqualByTheElementEquality) {
  set<std::string> names;
  for (const char* name : {"A", "B", "A", "", "", "a", "B"}) names.push(name);
  EXPECT_EQ(membersOf(names), (list{"A", "B", "", "a"}));

  // A decomposition compares schemas position by position.
  set<set<std::string>> D;
  // Blanks vanish when the text is split, so "A, B" and " A , B " equal the first schema, and the
  // last "B,A" equals the second. "A,B,A" has a third position and stays.
  for (const char* text : {"A,B", "B,A", "A, B", " A , B ", "A,B,A", "B,A"})
    D.push(set<std::string>(text));
  ASSERT_EQ(D.getN(), 3) << dump(D);
  EXPECT_EQ(membersOf(D[0]), (list{"A", "B"}));
  EXPECT_EQ(membersOf(D[1]), (list{"B", "A"}));
  EXPECT_EQ(membersOf(D[2]), (list{"A", "B", "A"}));

  set<dependancy> F;
  for (const char* text : {"A->B", " A -> B ", "B->A", "A->B,B", "A -> B"})
    F.push(dependancy(text));
  ASSERT_EQ(F.getN(), 3) << dump(F);
  // The text shows count and order at once; "A->B,B" survives beside "A->B" because its right side
  // keeps the repeat.
  EXPECT_EQ(dump(F), "A->B; B->A; A->B,B; ");
}

TEST(SetPush, NoBoundOnTheNumberOfMembers) {
  set<set<std::string>> D;
  // The second round offers the same 150 schemas again, and all must be refused, including those
  // equal to members far from the front.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 150; ++i) D.push(set<std::string>("S" + std::to_string(i) + ",T"));
  ASSERT_EQ(D.getN(), 150);
  EXPECT_EQ(membersOf(D[149]), (list{"S149", "T"}));
}

// Only one member goes per call: popping A from "A,B,A" leaves B, A. A name that is not there
// leaves the set unchanged.
TEST(SetPop, RemovesTheFirstEqualMemberAndKeepsTheOrder) {
  static const struct {
    const char* start;
    const char* removed;
    list expected;
  } cases[] = {
      {"A,B,C", "B", {"A", "C"}},      {"A,B,C", "A", {"B", "C"}},     {"A,B,C", "C", {"A", "B"}},
      {"A,B,C", "D", {"A", "B", "C"}}, {"A,B,C", "", {"A", "B", "C"}}, {"A,B,A", "A", {"B", "A"}},
      {"A,,B", "", {"A", "B"}},
  };
  for (const auto& c : cases) {
    // Built from text because push would refuse the second A of "A,B,A".
    set<std::string> s(c.start);
    s.pop(c.removed);
    EXPECT_EQ(membersOf(s), c.expected) << "pop \"" << c.removed << "\" from \"" << c.start << "\"";
  }

  set<dependancy> F;
  for (const char* text : {"A->B", "B->C", "C->D"}) F.push(dependancy(text));
  F.pop(dependancy(" B -> C "));
  EXPECT_EQ(dump(F), "A->B; C->D; ");
  // The sides are swapped against the remaining C->D, so nothing matches and both members stay.
  F.pop(dependancy("D->C"));
  EXPECT_EQ(F.getN(), 2);
}

TEST(SetIndex, ReturnsACopy) {
  set<set<std::string>> D;
  D.push(set<std::string>("A,B"));
  set<std::string> schema = D[0];
  schema.push("C");
  EXPECT_EQ(membersOf(D[0]), (list{"A", "B"}));

  const set<std::string> names("A,B");
  std::string first = names[0];
  first += "x";
  EXPECT_EQ(names[0], "A");

  // Outside the members there is nothing to return.
  EXPECT_THROW(names[2], std::out_of_range);
  // With two members the valid indexes are 0 and 1; a negative index must throw just like one past
  // the end.
  EXPECT_THROW(names[-1], std::out_of_range);
}

}  // namespace
