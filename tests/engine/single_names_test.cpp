// The single-name caches: which names share a kept set, against plain
// reachability over the one-name dependencies; the budget; the count of
// left sides that decides whether Z of a name is worth sharing; and the
// cost of visits that decides whether it is worth a row.
#include "engine/single_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "test_util.h"

namespace {

// reach[a][b]: b is reachable from a over edges a -> b for the dependencies
// {a} -> ...b..., only those whose two names lie in one schema when
// inSchemaOnly.
std::vector<std::vector<char>> modelReach(const compiled& c, bool inSchemaOnly) {
  const std::size_t n = static_cast<std::size_t>(c.names);
  std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
  const auto shareSchema = [&](int a, int b) {
    for (std::size_t r = 0; r < c.schemas.size(); ++r)
      if (std::binary_search(c.schemas.begin(r), c.schemas.end(r), a) &&
          std::binary_search(c.schemas.begin(r), c.schemas.end(r), b))
        return true;
    return false;
  };
  for (std::size_t a = 0; a < n; ++a) reach[a][a] = 1;
  for (std::size_t d = 0; d < c.lefts.size(); ++d) {
    if (c.lefts.length(d) != 1) continue;
    const int a = *c.lefts.begin(d);
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
      if (!inSchemaOnly || shareSchema(a, *b)) reach[at(a)][at(*b)] = 1;
  }
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = 0; i < n; ++i)
      if (reach[i][k])
        for (std::size_t j = 0; j < n; ++j)
          if (reach[k][j]) reach[i][j] = 1;
  return reach;
}

std::vector<int> rowIds(const bitRows& rows, int row) {
  std::vector<int> out;
  rows.forEach(row, [&](int id) { out.push_back(id); });
  return out;
}

struct input {
  set<set<std::string>> D;
  set<dependancy> F;
};

// Keeps the ids (ascending) as the Z of a.
int keepZ(singleNameCaches& caches, const compiled& c, int a, const std::vector<int>& ids) {
  return caches.keepReached(a, wordsOf(ids, c.names).data(), ids.size(), ids == joinableIds(c));
}

// Every id of c, in a random order.
std::vector<int> shuffledNames(const compiled& c, std::mt19937& order) {
  std::vector<int> names(static_cast<std::size_t>(c.names));
  for (std::size_t a = 0; a < names.size(); ++a) names[a] = static_cast<int>(a);
  std::shuffle(names.begin(), names.end(), order);
  return names;
}

std::vector<input> randomCases(unsigned seed, int count) {
  randomInputs random(seed);
  std::vector<input> out;
  for (int i = 0; i < count; ++i) {
    const int alphabet = 3 + random.below(6);
    // Mostly one-name left sides, so that the graphs have long paths and
    // cycles.
    set<dependancy> F;
    for (int k = 0, deps = 2 + random.below(12); k < deps; ++k)
      F.push(dependancy(
          random.below(4) ? set<std::string>(random.name(alphabet)) : random.list(alphabet, 2),
          random.list(alphabet, 3)));
    out.push_back({random.decomposition(alphabet, 6, 4), F});
  }
  return out;
}

// Z that holds every name of a schema: of a and c, of two components, in
// the first; in the second, where c follows from nothing and b from c,
// of a, while x and y, in no schema, reach as many names (but not a).
std::vector<input> wholeZCases() {
  input apart{CreateDecomposition("a,b,c\n"), CreateDepset("a->b\na,b->c\nc->b\nb,c->a\n")};
  input fromNothing{CreateDecomposition("a,b,c\n"), CreateDepset("c->b\nx->y\n")};
  fromNothing.F.push(dependancy(set<std::string>(), set<std::string>("c")));
  return {apart, fromNothing};
}

// Every name's kept set is its own closure or Z. Two names share a closure
// row exactly when each reaches the other in the closure graph, and a Z
// row exactly when each reaches the other in the reached graph or their Z
// are equal (among them those that hold every name of a schema).
TEST(SingleNameCaches, NamesShareAKeptSetExactlyWhenTheyReachEachOther) {
  std::mt19937 order(17);
  std::vector<input> cases = randomCases(23, 300);
  for (const input& in : wholeZCases()) cases.push_back(in);
  for (const input& in : cases) {
    SCOPED_TRACE(dump(in.D) + "with " + dump(in.F));
    const compiled c = compile(in.D, in.F);
    const tuning t;
    std::optional<schemaIndex> index(std::in_place, c, t);
    singleNameCaches caches(c, index, t);
    const std::vector<int> names = shuffledNames(c, order);
    for (int a : names) {
      if (caches.closureOf(a) == noId) caches.keepClosure(a, noId, idsIn(modelClosureOf(c, {a})));
      if (caches.reachedOf(a) == noId) {
        caches.beginReached(a);
        ASSERT_EQ(caches.reachedOf(a), noRowLeft);
        ASSERT_GE(keepZ(caches, c, a, idsIn(modelZOf(c, {a}))), 0);
      }
    }
    const auto closureReach = modelReach(c, false), reachedReach = modelReach(c, true);
    for (int a = 0; a < c.names; ++a) {
      ASSERT_GE(caches.closureOf(a), 0) << a;
      ASSERT_GE(caches.reachedOf(a), 0) << a;
      EXPECT_EQ(rowIds(caches.rows(), caches.closureOf(a)), idsIn(modelClosureOf(c, {a}))) << a;
      EXPECT_EQ(rowIds(caches.rows(), caches.reachedOf(a)), idsIn(modelZOf(c, {a}))) << a;
      for (int b = 0; b < c.names; ++b) {
        EXPECT_EQ(caches.closureOf(a) == caches.closureOf(b),
                  closureReach[at(a)][at(b)] && closureReach[at(b)][at(a)])
            << "closures of " << a << " and " << b;
        const bool oneComponent = reachedReach[at(a)][at(b)] && reachedReach[at(b)][at(a)];
        EXPECT_EQ(caches.reachedOf(a) == caches.reachedOf(b),
                  oneComponent || modelZOf(c, {a}) == modelZOf(c, {b}))
            << "Z of " << a << " and " << b;
        EXPECT_EQ(caches.reachedComponentOf(a) == caches.reachedComponentOf(b), oneComponent)
            << "components of " << a << " and " << b;
      }
    }
  }
}

// As closures are kept in a random order, with Z rows among them, each
// name's upper bound is a kept closure holding it with the fewest ids,
// and there is none while no kept closure holds it.
TEST(SingleNameCaches, UpperBoundIsTheSmallestKeptClosureHoldingTheName) {
  std::mt19937 order(29);
  for (const input& in : randomCases(31, 200)) {
    SCOPED_TRACE(dump(in.D) + "with " + dump(in.F));
    const compiled c = compile(in.D, in.F);
    const tuning t;
    std::optional<schemaIndex> index(std::in_place, c, t);
    singleNameCaches caches(c, index, t);
    const std::vector<int> names = shuffledNames(c, order);
    std::vector<std::vector<int>> closures;  // the kept closures, their ids
    for (int a : names) {
      if (caches.reachedOf(a) == noId) {
        caches.beginReached(a);
        keepZ(caches, c, a, idsIn(modelZOf(c, {a})));
      }
      if (caches.closureOf(a) != noId) continue;
      caches.keepClosure(a, noId, idsIn(modelClosureOf(c, {a})));
      closures.push_back(rowIds(caches.rows(), caches.closureOf(a)));
      for (int b = 0; b < c.names; ++b) {
        std::size_t fewest = 0;
        for (const auto& k : closures)
          if (std::binary_search(k.begin(), k.end(), b) && (fewest == 0 || k.size() < fewest))
            fewest = k.size();
        const int around = caches.closureAround(b);
        if (fewest == 0) {
          EXPECT_EQ(around, noId) << b;
          continue;
        }
        ASSERT_GE(around, 0) << b;
        const std::vector<int> ids = rowIds(caches.rows(), around);
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), b)) << b;
        EXPECT_EQ(ids.size(), fewest) << b;
      }
    }
  }
}

// A kept closure holds its base row and the ids handed in.
TEST(SingleNameCaches, KeptClosureJoinsItsBase) {
  const std::string text = "a,b,c,d\na->b\nc->d\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  const tuning t;
  std::optional<schemaIndex> index(std::in_place, c, t);
  singleNameCaches caches(c, index, t);
  // Ids in order of first appearance: a 0, b 1, c 2, d 3.
  caches.keepClosure(2, noId, {2, 3});
  const int base = caches.closureOf(2);
  ASSERT_GE(base, 0);
  caches.keepClosure(0, base, {0, 1});
  EXPECT_EQ(rowIds(caches.rows(), caches.closureOf(0)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(rowIds(caches.rows(), base), (std::vector<int>{2, 3}));
  // A second closure of a component changes nothing.
  caches.keepClosure(0, noId, {0});
  EXPECT_EQ(rowIds(caches.rows(), caches.closureOf(0)), (std::vector<int>{0, 1, 2, 3}));
}

// Names below 64 take one word a row: a budget of k words keeps k sets,
// closures and Z together, and then says noRowLeft for good.
TEST(SingleNameCaches, StopKeepingAtTheBudget) {
  const std::string text = "a,b\nc,d\na->b\nc->d\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  for (std::size_t budget = 0; budget <= 5; ++budget) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    tuning t;
    t.rowWordsBudget = budget;
    t.rowWordsPerId = 0;
    std::optional<schemaIndex> index(std::in_place, c, t);
    singleNameCaches caches(c, index, t);
    std::size_t kept = 0;
    for (int a = 0; a < c.names; ++a) {
      caches.keepClosure(a, noId, {a});
      const bool fits = kept < budget;
      EXPECT_EQ(caches.closureOf(a) >= 0, fits) << a;
      if (!fits) {
        EXPECT_EQ(caches.closureOf(a), noRowLeft) << a;
      }
      kept += fits;
    }
    caches.beginReached(0);
    EXPECT_EQ(keepZ(caches, c, 0, {0}) >= 0, kept < budget);
  }
}

TEST(SingleNameCaches, ShareZOfNamesThatSeveralLeftSidesHold) {
  // a and b reach each other inside {a, b}: one component. The left sides
  // {a, c}, {b, e}, {c, e} hold it twice, c twice, e twice, d and f never.
  // The last dependency repeats the left side {c, e}: counted again where
  // it does not come right after the other.
  const std::string text = "a,b\na->b\nb->a\na,c->d\nb,e->d\nc,e->f\nc,e->d\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  const int a = 0, b = 1, cc = 2, d = 3, e = 4, f = 5;
  static const struct {
    std::size_t shareWhenHeldBy;
    std::vector<int> groups;  // the dependencies counted, in order
    std::vector<int> worth;
  } cases[] = {
      {0, {2, 3, 4}, {0, 1, 2, 3, 4, 5}},
      {2, {2, 3, 4}, {0, 1, 2, 4}},
      {3, {2, 3, 4}, {}},
      {3, {2, 3, 4, 5}, {}},
      {3, {2, 4, 3, 5}, {2, 4}},
  };
  for (const auto& k : cases) {
    tuning t;
    t.shareWhenHeldBy = k.shareWhenHeldBy;
    std::optional<schemaIndex> index(std::in_place, c, t);
    singleNameCaches caches(c, index, t);
    caches.countHolders(c.lefts, k.groups.data(), k.groups.data() + k.groups.size());
    std::vector<int> worth;
    for (int x : {a, b, cc, d, e, f})
      if (caches.worthSharing(x)) worth.push_back(x);
    EXPECT_EQ(worth, k.worth) << "shared when held by " << k.shareWhenHeldBy << ", "
                              << k.groups.size() << " dependencies, " << k.groups[1] << " second";
    // Once Z of a name is kept, it is always worth using.
    caches.beginReached(f);
    keepZ(caches, c, f, {f});
    EXPECT_TRUE(caches.worthSharing(f));
  }
}

TEST(SingleNameCaches, RowOnlyForZWhoseVisitsCostMoreThanItsWords) {
  // Six names: a row of one word. Every schema has two names: visiting
  // those of a costs 6, of b and c 4 each, of d 2, of x and y nothing.
  const std::string text = "a,b\na,c\na,d\nb,c\nx->y\n";
  const compiled c = compile(CreateDecomposition(text), CreateDepset(text));
  const int a = 0, b = 1, cc = 2, d = 3, x = 4, y = 5;
  static const struct {
    std::vector<int> z;
    std::size_t perWord;
    bool pays, listed;  // listed: the names were looked at
  } cases[] = {
      {{d}, 2, true, true},          {{d}, 3, false, true},        {{a}, 6, true, true},
      {{a}, 7, false, true},         {{a, b}, 10, true, true},     {{a, b}, 11, false, true},
      {{x}, 1, true, false},         {{x}, 2, false, true},        {{x, y}, 2, true, false},
      {{b, cc, d}, 11, false, true}, {{a, cc, d}, 0, true, false},
  };
  for (const auto& k : cases) {
    tuning t;
    t.reachedRowPerWord = k.perWord;
    std::optional<schemaIndex> index(std::in_place, c, t);
    singleNameCaches caches(c, index, t);
    bool listed = false;
    const bool pays = caches.rowPays(k.z.size(), [&]() -> const std::vector<int>& {
      listed = true;
      return k.z;
    });
    EXPECT_EQ(pays, k.pays) << k.z.size() << " names, " << k.perWord << " a word";
    EXPECT_EQ(listed, k.listed) << k.z.size() << " names, " << k.perWord << " a word";
  }
  // A Z passed over says there is no row for it, and is not grown again.
  tuning t;
  std::optional<schemaIndex> index(std::in_place, c, t);
  singleNameCaches caches(c, index, t);
  caches.beginReached(d);
  EXPECT_EQ(caches.reachedOf(d), noRowLeft);
}

}  // namespace
