#include <gtest/gtest.h>

#include <vector>

#include "interface/analysis.h"
#include "model.h"
#include "test_util.h"

namespace {

TEST(Retain, Verdicts) {
  static const struct {
    std::initializer_list<const char*> D;
    std::initializer_list<const char*> F;
    bool preserved;
  } cases[] = {
      {{}, {}, true},
      {{"A,B"}, {}, true},
      {{}, {"A,B->A"}, true},
      {{}, {"A->B"}, false},
      {{"C,D"}, {"A,B->B,A"}, true},
      {{"A,B,C", "C,D"}, {"A->B,C", "C->D"}, true},
      {{"A,B", "B,C"}, {"A->B", "B->C", "C->A"}, true},
      {{"A,B", "A,C"}, {"B->C"}, false},
      {{"A,C", "B,C"}, {"A,B->C"}, false},
      {{"A,B"}, {"A->C"}, false},
      {{"A,B", "B,C"}, {"A->B", "B->C", "A->C"}, true},
      {{"A,B", "B,C"}, {"A->C"}, false},
      {{"A,B", "B,C", "C,D"}, {"A->B", "B->C", "C->D", "D->A"}, true},
      {{"C,D", "B,C", "A,B"}, {"A->B", "B->C", "C->D", "D->A"}, true},
      {{"A,B", "C,D"}, {"A->C", "A->B"}, false},
      {{"A,B"}, {"A,A->A"}, true},
  };
  for (const auto& c : cases) {
    const set<set<std::string>> D = schemas(c.D);
    const set<dependancy> F = depset(c.F);
    SCOPED_TRACE(dump(D) + "with " + dump(F));
    EXPECT_EQ(retain(D, F), c.preserved);
  }
}

TEST(Retain, MatchesExplicitProjections) {
  randomInputs random(7);
  int preserved = 0;
  const int rounds = 3000;
  for (int round = 0; round < rounds; ++round) {
    const int alphabet = 2 + random.below(5);
    const set<set<std::string>> D = random.decomposition(alphabet, 4, 4);
    const set<dependancy> F = random.dependencies(alphabet, 6, 2);
    SCOPED_TRACE(dump(D) + "with " + dump(F));
    const bool expected = explicitRetain(D, F);
    ASSERT_EQ(retain(D, F), expected);
    preserved += expected;
  }
  // Both verdicts must occur often enough for the comparison to mean much.
  EXPECT_GT(preserved, rounds / 10);
  EXPECT_LT(preserved, rounds - rounds / 10);
}

TEST(Retain, MatchesPassByPassModel) {
  randomInputs random(11);
  for (int round = 0; round < 3000; ++round) {
    const int alphabet = 3 + random.below(6);
    const set<set<std::string>> D = random.decomposition(alphabet, 6, 5);
    const set<dependancy> F = random.dependencies(alphabet, 10, 3);
    SCOPED_TRACE(dump(D) + "with " + dump(F));
    ASSERT_EQ(retain(D, F), modelRetain(D, F));
  }
}

}  // namespace

// Medium inputs that take the paths small ones never reach: more schemas
// than a bit mask per name covers (the pair index), a schema too large for
// the pair budget, closures long enough to be kept and shared, and many
// dependencies per left side. Names repeat, the empty name occurs, and some
// dependencies have an empty left side.
TEST(Retain, MediumInputsMatchPassByPassModel) {
  static const struct {
    const char* name;
    int rounds, alphabet, schemas, schemaSize, deps, sideSize, largeSchema;
  } cases[] = {
      {"many small schemas", 4, 12, 560, 3, 12, 2, 0},
      {"many schemas and a large one", 3, 10, 530, 3, 10, 2, 420},
      {"long closures", 8, 16, 14, 10, 70, 2, 0},
      {"long closures over sparse schemas", 8, 40, 14, 8, 70, 2, 0},
      {"few names, many dependencies", 12, 8, 10, 4, 60, 3, 0},
  };
  randomInputs random(4242);
  for (const auto& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      set<set<std::string>> D = random.decomposition(c.alphabet, c.schemas, c.schemaSize);
      while (D.getN() < c.schemas) D.push(random.list(c.alphabet, c.schemaSize));
      if (c.largeSchema > 0) {
        set<std::string> large;
        for (int i = 0; i < c.largeSchema; ++i) large.pushNew("L" + std::to_string(i));
        large.pushNew(random.name(c.alphabet));
        D.push(large);
      }
      const set<dependancy> F = random.dependencies(c.alphabet, c.deps, c.sideSize);
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round) + ": " + dump(F));
      ASSERT_EQ(retain(D, F), modelRetain(D, F));
    }
  }
}

// Inputs shaped like a synthesised design: one schema per left side that
// holds it and its right sides, some schemas left out, and long chains of
// one-name dependencies, so that closures and reached sets of single names
// are long, kept, and met again by later closures and growths.
TEST(Retain, SynthesisLikeInputsMatchPassByPassModel) {
  static const struct {
    const char* name;
    int rounds, names, links, pairs, dropEvery, extraSchemas;
  } cases[] = {
      {"long chains, few pairs", 12, 40, 60, 6, 2, 0},
      {"long chains, many pairs", 10, 40, 50, 20, 2, 3},
      {"short chains, many pairs", 12, 16, 12, 20, 3, 2},
  };
  randomInputs random(2027);
  const auto nameOf = [](int k) { return "N" + std::to_string(k); };
  for (const auto& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      set<set<std::string>> D;
      set<dependancy> F;
      int made = 0;
      const auto add = [&](set<std::string> left, set<std::string> right) {
        set<std::string> schema = left + right;
        F.push(dependancy(std::move(left), std::move(right)));
        if (++made % c.dropEvery != 0) D.push(schema);
      };
      for (int i = 0; i < c.links; ++i)
        add(set<std::string>(nameOf(random.below(c.names))),
            set<std::string>(nameOf(random.below(c.names))));
      for (int i = 0; i < c.pairs; ++i) {
        set<std::string> left(nameOf(random.below(c.names)));
        left.push(nameOf(random.below(c.names)));
        add(left, set<std::string>(nameOf(random.below(c.names))));
      }
      for (int i = 0; i < c.extraSchemas; ++i) {
        set<std::string> schema(nameOf(random.below(c.names)));
        for (int k = 0; k < 2; ++k) schema.push(nameOf(random.below(c.names)));
        D.push(schema);
      }
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round) + ": " + dump(D) +
                   "with " + dump(F));
      ASSERT_EQ(retain(D, F), modelRetain(D, F));
    }
  }
}

// A closure long enough to be kept (b -> x1 -> ... -> x38, each link in a
// schema of its own, needed by the schema {b, x38}) and then met again: by
// the closure of {b, q} in the schema {b, q, y}, which goes on from the kept
// closure of b, and by the closure of {p}, which reaches b. Each case is
// checked against the model as well.
TEST(Retain, KeptClosuresMetAgainMatchPassByPassModel) {
  static const struct {
    const char* name;
    std::initializer_list<const char*> D;
    std::initializer_list<const char*> F;
    bool preserved;
  } cases[] = {
      {"closure of a pair over the closure of b",
       {"b,q,y", "y,e"},
       {"b,q->y", "y->e", "b,q->e"},
       true},
      {"the same without the schema of y->e", {"b,q,y"}, {"b,q->y", "y->e", "b,q->e"}, false},
      {"a closure that reaches b",
       {"p,b", "x38,z", "p,z", "z,e"},
       {"p->b", "x38->z", "z->e", "p->e"},
       true},
      {"the same with a pair outside every closure",
       {"p,b", "q,x38,z", "p,z", "z,e"},
       {"p->b", "x38,q->z", "z->e", "p->e"},
       false},
  };
  for (const auto& c : cases) {
    set<set<std::string>> D = schemas(c.D);
    set<dependancy> F = depset(c.F);
    for (int i = 0; i < 38; ++i) {
      const std::string link =
          (i == 0 ? "b" : "x" + std::to_string(i)) + ",x" + std::to_string(i + 1);
      D.push(set<std::string>(link));
      F.push(dependancy(link.substr(0, link.find(',')) + "->" + link.substr(link.find(',') + 1)));
    }
    D.push(set<std::string>("b,x38"));
    SCOPED_TRACE(c.name);
    EXPECT_EQ(retain(D, F), c.preserved);
    EXPECT_EQ(modelRetain(D, F), c.preserved);
  }
}

// Names that stand on nearly every left side and in nearly every schema, as
// in the classic worst case: closures start from sets whose names release
// almost every dependency, the case the closure handles by watching one
// left-side name per dependency across calls.
TEST(Retain, SharedNamesOnEveryLeftSideMatchPassByPassModel) {
  static const struct {
    const char* name;
    int rounds, fillers, names, deps, schemas, dropEvery;
  } cases[] = {
      {"a few shared names", 30, 4, 10, 24, 3, 12},
      {"many shared names", 20, 8, 8, 20, 2, 12},
  };
  randomInputs random(515);
  for (const auto& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      const auto withFillers = [&](std::string text) {
        for (int f = 0; f < c.fillers; ++f)
          if (random.below(8) != 0) text += ",F" + std::to_string(f);
        return set<std::string>(text);
      };
      const auto name = [&] { return "C" + std::to_string(random.below(c.names)); };
      // Most dependencies get a schema of their own, as synthesis makes.
      set<dependancy> F;
      set<set<std::string>> D;
      for (int i = 0; i < c.deps; ++i) {
        std::string left = name();
        if (random.below(4) == 0) left += "," + name();
        const dependancy d(withFillers(left), set<std::string>(name()));
        F.push(d);
        if (random.below(c.dropEvery) != 0) D.push(d.getA() + d.getB());
      }
      for (int i = 0; i < c.schemas; ++i) D.push(withFillers(name() + "," + name()));
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round) + ": " + dump(D) +
                   "with " + dump(F));
      ASSERT_EQ(retain(D, F), modelRetain(D, F));
    }
  }
}
