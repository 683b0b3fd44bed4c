// The explanation: exact texts of small inputs for every kind of line, and
// on random inputs, under every setting that forces a path, the facts
// against projections built explicitly: the lost dependencies, what their
// left sides reach, and derivations that replay step by step.
#include "explain/explanation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/preservation.h"
#include "forced_paths.h"
#include "interface/loaders.h"
#include "model.h"
#include "test_util.h"
#include "text/compiled.h"
#include "text/input_format.h"

namespace {

struct exactCase {
  const char* what;
  std::string text;
  bool all;
  std::string expected;
};

const exactCase exactCases[] = {
    {"preserved, facts only for lost dependencies", "A,B\nB,C\nA -> B\nB -> C\nA -> C\n", false,
     "in.txt: preserved (3 dependencies)\n"},
    {"preserved, every way of being kept", "A,B\nB,C\nA -> B\nB -> C\nA -> C\nC -> A\nA, B -> A\n",
     true,
     "in.txt:3: kept: A -> B: inside schema at line 1\n"
     "in.txt:4: kept: B -> C: inside schema at line 2\n"
     "in.txt:5: kept: A -> C: +B (line 1); +C (line 2)\n"
     "in.txt:6: kept: C -> A: +B (line 2); +A (line 1)\n"
     "in.txt:7: kept: A, B -> A: trivial\n"
     "in.txt: preserved (5 dependencies)\n"},
    {"lost, with what the left side reaches; a repeated line counts once",
     "A,B\nA,C\nA -> B\nB -> C\nA -> B\nC, B -> B, D, C, D\n", false,
     "in.txt:4: lost: B -> C\n"
     "in.txt:4: reached: B\n"
     "in.txt:4: missing: C\n"
     "in.txt:6: note: name D stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:6: lost: C, B -> B, D, C, D\n"
     "in.txt:6: reached: B, C\n"
     "in.txt:6: missing: D\n"
     "in.txt: not preserved (2 of 3 dependencies lost)\n"},
    {"the lost dependencies of one left side, beside a kept one, each with what it reaches",
     "A,B\nB,C\nC,D\nA -> B\nB -> C\nA -> C\nA -> D\nA -> C, D\n", true,
     "in.txt:4: kept: A -> B: inside schema at line 1\n"
     "in.txt:5: kept: B -> C: inside schema at line 2\n"
     "in.txt:6: kept: A -> C: +B (line 1); +C (line 2)\n"
     "in.txt:7: lost: A -> D\n"
     "in.txt:7: reached: A, B, C\n"
     "in.txt:7: missing: D\n"
     "in.txt:8: lost: A -> C, D\n"
     "in.txt:8: reached: A, B, C\n"
     "in.txt:8: missing: D\n"
     "in.txt: not preserved (2 of 5 dependencies lost)\n"},
    {"a step through a repeated schema names its first line",
     "B,C\nA,B\nB,C\nA -> B\nB -> C\nA -> C\n", true,
     "in.txt:4: kept: A -> B: inside schema at line 2\n"
     "in.txt:5: kept: B -> C: inside schema at line 1\n"
     "in.txt:6: kept: A -> C: +B (line 2); +C (line 1)\n"
     "in.txt: preserved (3 dependencies)\n"},
    {"notes on the lines themselves",
     "\xEF\xBB\xBF"
     "A,B\nA,C\nA -> B\n\n  \t\nnotes here\nA => C\nA \xE2\x86\x92 C\nA - > C\n"
     "R = A\nR1(A, B)\n{A, B}\n",
     false,
     "in.txt:1: note: UTF-8 byte-order mark at the start of the input; it is not part of the "
     "first name\n"
     "in.txt:6: note: ignored line: it holds neither ',' nor '->'\n"
     "in.txt:7: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:8: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:9: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:10: note: ignored line that looks like a schema or a dependency: names are "
     "separated by ',' and sides by '->'\n"
     "in.txt:11: note: name 'R1(A' holds a bracket or '=': a line is a plain list of names\n"
     "in.txt:12: note: name {A holds a bracket or '=': a line is a plain list of names\n"
     "in.txt: preserved (1 dependency)\n"},
    {"notes on names, and how names are written",
     "A B, C\n\tA,B\nA,B\x1a\nA\\x,it's\nA -> B -> C\nA,, B\nA -> \nX;y -> X;y\nA:1,\x7f\n", true,
     "in.txt:1: note: name 'A B' holds a blank: names are separated by ','\n"
     "in.txt:2: note: name '\\tA' holds a tab: only blanks around a name are removed\n"
     "in.txt:3: note: name 'B\\x1a' holds a control byte\n"
     "in.txt:5: note: name 'B -> C' holds a blank: names are separated by ','\n"
     "in.txt:5: note: name 'B -> C' holds '->': a dependency has one arrow\n"
     "in.txt:5: note: name 'B -> C' stands in no schema: the dependency can only be kept if it "
     "is trivial\n"
     "in.txt:5: lost: A -> 'B -> C'\n"
     "in.txt:5: reached: A, ''\n"
     "in.txt:5: missing: 'B -> C'\n"
     "in.txt:6: note: empty name: a ',' with nothing before or after it, or a side with no name\n"
     "in.txt:7: note: empty name: a ',' with nothing before or after it, or a side with no name\n"
     "in.txt:7: kept: A -> '': inside schema at line 6\n"
     "in.txt:8: note: name 'X;y' stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:8: kept: 'X;y' -> 'X;y': trivial\n"
     "in.txt:9: note: name '\\x7f' holds a control byte\n"
     "in.txt: not preserved (1 of 3 dependencies lost)\n"},
    {"accented names are written as they stand, and quoted for a backslash or a quote",
     "\xE1rv\xEDz,t\xFCk\xF6r\nA\\x,it's\n\xE1rv\xEDz -> t\xFCk\xF6r\nA\\x -> it's\n", true,
     "in.txt:3: kept: \xE1rv\xEDz -> t\xFCk\xF6r: inside schema at line 1\n"
     "in.txt:4: kept: 'A\\\\x' -> 'it\\'s': inside schema at line 2\n"
     "in.txt: preserved (2 dependencies)\n"},
    {"hints on names in no schema, and a line that starts with '#'",
     "A, B, C\n# A, B\nAB -> C\nc -> A\nb, BA -> A\nABD -> C\nC -> A\xC2\xA0\n", false,
     "in.txt:2: note: a line starting with '#' is read as a schema: there are no comments\n"
     "in.txt:2: note: name '# A' holds a blank: names are separated by ','\n"
     "in.txt:3: note: name AB stands in no schema: the dependency can only be kept if it is "
     "trivial; did you mean A, B?\n"
     "in.txt:3: lost: AB -> C\nin.txt:3: reached: AB\nin.txt:3: missing: C\n"
     "in.txt:4: note: name c stands in no schema: the dependency can only be kept if it is "
     "trivial; did you mean C?\n"
     "in.txt:4: lost: c -> A\nin.txt:4: reached: c\nin.txt:4: missing: A\n"
     "in.txt:5: note: names b, BA stand in no schema: the dependency can only be kept if it is "
     "trivial; b: did you mean B?; BA: did you mean B, A?\n"
     "in.txt:5: lost: b, BA -> A\nin.txt:5: reached: b, BA\nin.txt:5: missing: A\n"
     "in.txt:6: note: name ABD stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:6: lost: ABD -> C\nin.txt:6: reached: ABD\nin.txt:6: missing: C\n"
     "in.txt:7: note: name 'A\\xc2\\xa0' holds a no-break space: only blanks around a name are "
     "removed\n"
     "in.txt:7: note: name 'A\\xc2\\xa0' stands in no schema: the dependency can only be kept "
     "if it is trivial\n"
     "in.txt:7: lost: C -> 'A\\xc2\\xa0'\nin.txt:7: reached: C\nin.txt:7: missing: 'A\\xc2\\xa0'\n"
     "in.txt: not preserved (5 of 5 dependencies lost)\n"},
    {"an input without schemas, and one without dependencies", "A -> B\nA -> A\n", true,
     "in.txt:1: note: dependencies but no schema: a schema is a line of names separated by ','; "
     "a dependency that is not trivial is lost\n"
     "in.txt:1: note: names A, B stand in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:1: lost: A -> B\nin.txt:1: reached: A\nin.txt:1: missing: B\n"
     "in.txt:2: note: name A stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:2: kept: A -> A: trivial\n"
     "in.txt: not preserved (1 of 2 dependencies lost)\n"},
    {"schemas only", "A, B\n", false,
     "in.txt:1: note: schemas but no dependency: a dependency is a line with '->'\n"
     "in.txt: preserved (0 dependencies)\n"},
    {"an empty input", "", true, "in.txt: preserved (0 dependencies)\n"},
};

TEST(Explanation, ExactTextOfEveryKindOfLine) {
  for (const exactCase& c : exactCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(explain(c.text, "in.txt", c.all), c.expected);
  }
}

std::vector<std::string> split(const std::string& list, const std::string& separator) {
  std::vector<std::string> pieces;
  if (list.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = list.find(separator, start)) != std::string::npos;
       start = at + separator.size())
    pieces.push_back(list.substr(start, at - start));
  pieces.push_back(list.substr(start));
  return pieces;
}

std::vector<std::string> distinct(const set<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

bool holds(const std::set<std::string>& z, const set<std::string>& names) {
  return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return z.count(n); });
}

// The lines of text, with their schema or dependency, as the loaders read
// them; the names in the order they first appear.
struct readText {
  std::vector<std::string> lines;
  std::map<std::size_t, set<std::string>> schemaAt;
  std::map<std::size_t, dependancy> dependencyAt;
  std::map<std::string, std::size_t> appearance;

  explicit readText(const std::string& text) {
    forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t number = i + 1;
      const classified k = classify(lines[i]);
      if (k.kind == lineKind::schema) {
        schemaAt[number] = set<std::string>(lines[i]);
        for (const std::string& n : schemaAt[number]) appearance.emplace(n, appearance.size());
      } else if (k.kind == lineKind::dependency) {
        dependencyAt[number] = dependancy(lines[i]);
        for (const std::string& n : dependencyAt[number].getA())
          appearance.emplace(n, appearance.size());
        for (const std::string& n : dependencyAt[number].getB())
          appearance.emplace(n, appearance.size());
      }
    }
  }
};

// What the explanation of a text must say, from the explicit projections.
struct reference {
  readText in;
  std::map<std::size_t, set<std::string>> reachAt;  // what each left side reaches
  std::function<set<std::string>(const set<std::string>&)> closureOf;  // under all of F
};

// From the projections built explicitly: for small schemas only.
reference byProjections(const std::string& text) {
  reference ref{readText(text), {}, {}};
  const set<dependancy> F = CreateDepset(text);
  const set<dependancy> projected = explicitProjections(CreateDecomposition(text), F);
  for (const auto& [number, d] : ref.in.dependencyAt)
    ref.reachAt[number] = modelClosure(projected, d.getA());
  ref.closureOf = [F](const set<std::string>& X) { return modelClosure(F, X); };
  return ref;
}

// From the textbook test's way: closures with a counter of missing
// left-side names per dependency, Z grown in passes over every schema
// until a pass adds nothing. For inputs too large for projections.
reference byPasses(const std::string& text) {
  reference ref{readText(text), {}, {}};
  auto c = std::make_shared<compiled>(compileText(text));
  auto waitingOn = std::make_shared<idLists>(invert(c->lefts, c->names));
  std::map<std::string, int> ids;
  auto names = std::make_shared<std::vector<std::string>>();
  // compileText numbers the names in the order they first appear.
  for (const std::string& line : ref.in.lines) {
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) continue;
    forEachName(k.kind == lineKind::schema ? std::string_view(line)
                                           : std::string_view(line).substr(0, k.arrow),
                [&](std::string_view n) {
                  if (ids.emplace(std::string(n), static_cast<int>(ids.size())).second)
                    names->emplace_back(n);
                });
    if (k.kind == lineKind::dependency)
      forEachName(std::string_view(line).substr(k.arrow + 2), [&](std::string_view n) {
        if (ids.emplace(std::string(n), static_cast<int>(ids.size())).second)
          names->emplace_back(n);
      });
  }
  const auto closure = [c, waitingOn](const std::vector<char>& start) {
    std::vector<char> in = start;
    std::vector<std::size_t> missing(c->lefts.size());
    std::vector<int> queue;
    for (std::size_t a = 0; a < in.size(); ++a)
      if (in[a]) queue.push_back(static_cast<int>(a));
    const auto reach = [&](std::size_t d) {
      for (const int* b = c->rights.begin(d); b != c->rights.end(d); ++b)
        if (!in[at(*b)]) in[at(*b)] = 1, queue.push_back(*b);
    };
    for (std::size_t d = 0; d < c->lefts.size(); ++d)
      if ((missing[d] = c->lefts.length(d)) == 0) reach(d);
    for (std::size_t next = 0; next < queue.size(); ++next)
      for (const int* d = waitingOn->begin(at(queue[next])); d != waitingOn->end(at(queue[next]));
           ++d)
        if (--missing[at(*d)] == 0) reach(at(*d));
    return in;
  };
  const auto toIds = [c, ids](const set<std::string>& X) {
    std::vector<char> in(at(c->names), 0);
    for (const std::string& n : X) in[at(ids.at(n))] = 1;
    return in;
  };
  const auto toNames = [names](const std::vector<char>& in) {
    set<std::string> out;
    for (std::size_t a = 0; a < in.size(); ++a)
      if (in[a]) out.pushNew((*names)[a]);
    return out;
  };
  std::map<std::set<std::string>, set<std::string>> zOf;  // by left side
  for (const auto& [number, d] : ref.in.dependencyAt) {
    const set<std::string> X = d.getA();
    const std::set<std::string> key(X.begin(), X.end());
    if (zOf.count(key)) {
      ref.reachAt[number] = zOf.at(key);
      continue;
    }
    // Z by a work list of schemas: a schema is closed again whenever Z
    // gains one of its names.
    std::vector<char> z = toIds(X);
    std::vector<int> work;
    std::vector<char> queued(c->schemas.size(), 0);
    const auto gained = [&](std::size_t a) {
      for (const int* r = c->schemasOf.begin(a); r != c->schemasOf.end(a); ++r)
        if (!queued[at(*r)]) queued[at(*r)] = 1, work.push_back(*r);
    };
    for (std::size_t a = 0; a < z.size(); ++a)
      if (z[a]) gained(a);
    while (!work.empty()) {
      const std::size_t r = at(work.back());
      work.pop_back();
      queued[r] = 0;
      std::vector<char> w(at(c->names), 0);
      for (const int* a = c->schemas.begin(r); a != c->schemas.end(r); ++a) w[at(*a)] = z[at(*a)];
      const std::vector<char> k = closure(w);
      for (const int* a = c->schemas.begin(r); a != c->schemas.end(r); ++a)
        if (k[at(*a)] && !z[at(*a)]) z[at(*a)] = 1, gained(at(*a));
    }
    ref.reachAt[number] = zOf[key] = toNames(z);
  }
  ref.closureOf = [=](const set<std::string>& X) { return toNames(closure(toIds(X))); };
  return ref;
}

// Checks the explanation of text (its names written bare) with every
// kept dependency explained, under settings, against the reference.
void checkExplanation(const std::string& text, const reference& ref, const tuning& settings) {
  const explained why(text, "t", true, settings);
  const std::string said = why.text();
  SCOPED_TRACE("explanation:\n" + said);
  // Without every dependency, which decides only the lost ones its own
  // way: the same lines less the kept ones.
  std::string lostOnly;
  for (const std::string& line : split(said, "\n"))
    if (!line.empty() && line.find(": kept: ") == std::string::npos) lostOnly += line + "\n";
  const explained told(text, "t", false, settings);
  EXPECT_EQ(told.text(), lostOnly);
  EXPECT_EQ(told.preserved(), why.preserved());
  const readText& in = ref.in;

  std::map<std::size_t, std::vector<std::pair<std::string, std::string>>> facts;
  std::vector<std::string> saidLines = split(said, "\n");
  ASSERT_FALSE(saidLines.empty());
  ASSERT_EQ(saidLines.back(), "");
  saidLines.pop_back();
  const std::string summary = saidLines.back();
  saidLines.pop_back();
  for (const std::string& line : saidLines) {
    ASSERT_EQ(line.compare(0, 2, "t:"), 0) << line;
    const std::size_t colon = line.find(": ", 2);
    ASSERT_NE(colon, std::string::npos) << line;
    const std::size_t number = std::stoul(line.substr(2, colon - 2));
    const std::size_t kindEnd = line.find(": ", colon + 2);
    ASSERT_NE(kindEnd, std::string::npos) << line;
    facts[number].emplace_back(line.substr(colon + 2, kindEnd - colon - 2),
                               line.substr(kindEnd + 2));
  }

  std::size_t distinctCount = 0, lost = 0;
  std::vector<dependancy> seen;
  for (const auto& [number, d] : in.dependencyAt) {
    SCOPED_TRACE("line " + std::to_string(number) + ": " + in.lines[number - 1]);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& fact : facts[number])
      if (fact.first != "note") got.push_back(fact);
    if (std::find(seen.begin(), seen.end(), d) != seen.end()) {
      EXPECT_TRUE(got.empty()) << "a repeated dependency is explained at its first line only";
      continue;
    }
    seen.push_back(d);
    ++distinctCount;
    const set<std::string>& reach = ref.reachAt.at(number);
    const std::set<std::string> reached(reach.begin(), reach.end());
    if (!(d.getB() <= reach)) {
      ++lost;
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[0].first, "lost");
      EXPECT_EQ(got[1].first, "reached");
      EXPECT_EQ(got[2].first, "missing");
      std::vector<std::string> inOrder(reached.begin(), reached.end());
      std::sort(inOrder.begin(), inOrder.end(), [&](const std::string& a, const std::string& b) {
        return in.appearance.at(a) < in.appearance.at(b);
      });
      EXPECT_EQ(split(got[1].second, ", "), inOrder);
      std::vector<std::string> missing;
      for (const std::string& n : distinct(d.getB()))
        if (!reached.count(n)) missing.push_back(n);
      EXPECT_EQ(split(got[2].second, ", "), missing);
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].first, "kept");
    const std::size_t how = got[0].second.find(": ");
    ASSERT_NE(how, std::string::npos);
    const std::string derivation = got[0].second.substr(how + 2);
    const set<std::string> X = d.getA();
    std::set<std::string> z(X.begin(), X.end());
    if (derivation == "trivial") {
      EXPECT_TRUE(holds(z, d.getB()));
      continue;
    }
    if (derivation.compare(0, 22, "inside schema at line ") == 0) {
      const std::size_t line = std::stoul(derivation.substr(22));
      const set<std::string> both = d.getA() + d.getB();
      EXPECT_FALSE(d.getB() <= d.getA()) << "trivial";
      ASSERT_TRUE(in.schemaAt.count(line));
      EXPECT_TRUE(both <= in.schemaAt.at(line));
      for (const auto& [earlier, R] : in.schemaAt)
        if (earlier < line) {
          EXPECT_FALSE(both <= R) << "line " << earlier << " holds it first";
        }
      continue;
    }
    EXPECT_FALSE(d.getB() <= d.getA()) << "trivial";
    for (const std::string& step : split(derivation, "; ")) {
      SCOPED_TRACE(step);
      const std::size_t open = step.rfind(" (line ");
      ASSERT_TRUE(step[0] == '+' && open != std::string::npos && step.back() == ')');
      const std::size_t line = std::stoul(step.substr(open + 7));
      ASSERT_TRUE(in.schemaAt.count(line));
      const set<std::string>& R = in.schemaAt.at(line);
      set<std::string> shared;
      for (const std::string& n : R)
        if (z.count(n)) shared.pushNew(n);
      const set<std::string> closure = ref.closureOf(shared);
      for (const std::string& n : split(step.substr(1, open - 1), ", ")) {
        EXPECT_FALSE(z.count(n)) << n << " is in Z already";
        EXPECT_TRUE(set<std::string>(n) <= R && set<std::string>(n) <= closure)
            << n << " is not in closure(Z * R) * R";
      }
      for (const std::string& n : split(step.substr(1, open - 1), ", ")) z.insert(n);
    }
    EXPECT_TRUE(holds(z, d.getB())) << "the steps do not reach the right side";
  }
  const bool verdict = preserves(compileText(text), settings);
  EXPECT_EQ(verdict, lost == 0);
  EXPECT_EQ(why.preserved(), verdict);
  const std::string counted = distinctCount == 1 ? " dependency" : " dependencies";
  EXPECT_EQ(summary, lost == 0 ? "t: preserved (" + std::to_string(distinctCount) + counted + ")"
                               : "t: not preserved (" + std::to_string(lost) + " of " +
                                     std::to_string(distinctCount) + counted + " lost)");
}

// checkExplanation under every forced setting, up to the first fatal failure.
void checkUnderEverySetting(const std::string& text, const reference& ref) {
  for (const setting& s : settings) {
    SCOPED_TRACE(s.name);
    checkExplanation(text, ref, make(s));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The lines of an input in a shuffled order, with some lines twice and
// some that loading ignores, blanks around some names.
std::string textOf(const input& in, shaper& g) {
  std::vector<std::string> lines;
  const auto list = [&](const set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
      if (!out.empty()) out += ",";
      out += g.chance(20) ? " " + n + " " : n;
    }
    return out;
  };
  for (const set<std::string>& R : in.D) lines.push_back(list(R));
  for (const dependancy& d : in.F) lines.push_back(list(d.getA()) + " -> " + list(d.getB()));
  std::shuffle(lines.begin(), lines.end(), std::mt19937(static_cast<unsigned>(g.below(1 << 30))));
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
    if (g.chance(8)) text += line + "\n";
    if (g.chance(5)) text += "a comment\n";
  }
  return text;
}

// Small random inputs: a few schemas over six names, dependencies whose
// names sometimes lie in no schema or repeat.
input randomInput(shaper& g) {
  const char* pool[] = {"A", "B", "C", "D", "E", "F", "G"};
  const auto pick = [&](int most, int names) {
    set<std::string> out;
    for (int n = g.between(1, most); n > 0; --n) out.pushNew(pool[g.below(names)]);
    return out;
  };
  input in;
  for (int n = g.between(0, 4); n > 0; --n) {
    set<std::string> R = pick(4, 6);
    if (R.getN() == 1) R.pushNew(pool[g.below(6)]);
    in.D.push(R);
  }
  for (int n = g.between(1, 6); n > 0; --n) in.F.push(dependancy(pick(2, 7), pick(3, 7)));
  return in;
}

TEST(Explanation, RandomInputsAgainstExplicitProjections) {
  shaper g(20261220);
  int preserved = 0;
  const int rounds = 3000;
  for (int round = 0; round < rounds; ++round) {
    const std::string text = textOf(randomInput(g), g);
    SCOPED_TRACE("round " + std::to_string(round) + ", input:\n" + text);
    checkExplanation(text, byProjections(text),
                     make(settings[static_cast<std::size_t>(round) % std::size(settings)]));
    if (::testing::Test::HasFatalFailure()) return;
    preserved += preserves(compileText(text), tuning{});
  }
  EXPECT_GT(preserved, 0);
  EXPECT_LT(preserved, rounds);
}

TEST(Explanation, ShapesUnderEverySettingAgainstExplicitProjections) {
  for (const shape& sh : shapes) {
    shaper g(7);
    for (int round = 0; round < 20; ++round) {
      const std::string text = textOf(sh.small(g), g);
      SCOPED_TRACE(std::string(sh.name) + ", round " + std::to_string(round) + ", input:\n" + text);
      checkUnderEverySetting(text, byProjections(text));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Chains whose kept dependencies alternate line by line, and the lines of
// one more chain near the end: under the settings that derive later (every
// group but the first), the held derivations of one group wait while the
// others' lines are written, and the last chain's group comes when the
// store holds more written than held, so that it is compacted.
TEST(Explanation, InterleavedGroupsUnderEverySettingAgainstExplicitProjections) {
  constexpr int length = 6;
  std::string text;
  std::vector<std::string> pairs;  // "1 -> xJ, xK" without the chain's letter
  for (int j = 2; j <= length; ++j)
    for (int k = j; k <= length; ++k)
      pairs.push_back("|1 -> |" + std::to_string(j) + ", |" + std::to_string(k) + "\n");
  const auto line = [](std::string form, char chain) {
    for (char& ch : form)
      if (ch == '|') ch = chain;
    return form;
  };
  for (const char chain : {'a', 'b', 'c', 'd'})
    for (int i = 1; i < length; ++i)
      text += line("|" + std::to_string(i) + ", |" + std::to_string(i + 1) + "\n|" +
                       std::to_string(i) + " -> |" + std::to_string(i + 1) + "\n",
                   chain);
  const std::size_t tail = 2;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (p + tail == pairs.size())
      for (const std::string& form : pairs) text += line(form, 'd');
    for (const char chain : {'a', 'b', 'c'}) text += line(pairs[p], chain);
  }
  SCOPED_TRACE("input:\n" + text);
  checkUnderEverySetting(text, byProjections(text));
}

// Left sides x1, yR served by the Z of x1, whose lines alternate with
// groups that no name serves: derived later with no derivation kept, Z of
// x1 is grown in the decision's growth, which ends with the text. Writing
// the explanation again must not read the growth of the first write.
TEST(Explanation, WrittenTwiceUnderEverySettingAlike) {
  std::string text;
  for (int i = 1; i < 6; ++i) {
    const std::string x = "x" + std::to_string(i), next = "x" + std::to_string(i + 1);
    text += x + ", " + next + "\n" + x + " -> " + next + "\n";
  }
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k);
    text += "p" + n + ", s" + n + "\np" + n + " -> s" + n + "\ns" + n + ", q" + n + ", r" + n +
            "\ns" + n + ", q" + n + " -> r" + n + "\n";
  }
  for (int r = 0; r < 3; ++r) text += "x1, y" + std::to_string(r) + ", q\n";
  int k = 2;
  for (int r = 0; r < 3; ++r)
    for (int j = 2; j <= 6; ++j, k = (k + 1) % 4) {
      const std::string n = std::to_string(k);
      text += "x1, y" + std::to_string(r) + " -> x" + std::to_string(j) + "\np" + n + ", q" + n +
              " -> r" + n + "\n";
    }
  SCOPED_TRACE("input:\n" + text);
  std::vector<setting> all(std::begin(settings), std::end(settings));
  all.push_back({"every group later, none held, no derivation kept", [](tuning& t) {
                   t.explainAheadBytes = t.explainAheadPerId = t.explainAllAheadPerId = 0;
                   t.explainHeldBytes = 0;
                   t.keptDerivationIds = 0;
                 }});
  const std::string once = explain(text, "t", true);
  for (const setting& s : all) {
    SCOPED_TRACE(s.name);
    const explained why(text, "t", true, make(s));
    const std::string first = why.text();
    EXPECT_EQ(first, why.text());
    EXPECT_EQ(once.substr(once.rfind("t: ")), first.substr(first.rfind("t: ")));
  }
}

// A sink that throws part-way through a text whose derivations are made
// as the text reaches them, a few held: the next write gives the whole
// text, as a write that was never cut, under each setting that holds.
TEST(Explanation, WriteCutByTheSinkLeavesNothingHeld) {
  // A chain of 40 names and every pair along it: the text takes a few
  // times the buffer, so the sink is called part-way.
  std::string text;
  const int length = 40;
  for (int i = 1; i < length; ++i) {
    const std::string x = "x" + std::to_string(i), next = "x" + std::to_string(i + 1);
    text += x + ", " + next + "\n" + x + " -> " + next + "\n";
  }
  for (int j = 3; j <= length; ++j)
    for (int i = 1; i + 1 < j; ++i)
      text += "x" + std::to_string(i) + " -> x" + std::to_string(j) + "\n";
  struct cut {};
  for (const setting& s : settings) {
    SCOPED_TRACE(s.name);
    const std::string whole = explained(text, "t", true, make(s)).text();
    ASSERT_GT(whole.size(), std::size_t{2} << 16);
    for (const std::size_t after : {std::size_t{1}, std::size_t{2}}) {
      SCOPED_TRACE("cut after " + std::to_string(after) + " pieces");
      const explained why(text, "t", true, make(s));
      std::size_t pieces = 0;
      try {
        why.write([&](std::string_view) {
          if (++pieces == after) throw cut{};
        });
      } catch (const cut&) {
      }
      EXPECT_EQ(pieces, after);
      EXPECT_TRUE(why.text() == whole) << "the write after the cut one differs";
    }
  }
}

// Medium shapes cross the default thresholds, and the budget of kept
// derivations runs out part-way under the settings that shrink it.
TEST(Explanation, MediumShapesUnderEverySettingAgainstPasses) {
  for (const shape& sh : shapes) {
    shaper g(11);
    for (int round = 0; round < 2; ++round) {
      const std::string text = textOf(sh.medium(g), g);
      SCOPED_TRACE(std::string(sh.name) + ", round " + std::to_string(round));
      checkUnderEverySetting(text, byPasses(text));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The rows of bits that find the needed steps of a derivation and the
// walk through the schemas' names find the same steps, and a growth that
// ends in a kept derivation read as a table the same as one that replays
// it, and a group's own grow the same as one grow for a run of groups
// served by one name: the texts agree byte for byte on shapes whose growths have many
// steps, with room for every kept derivation or for a few.
TEST(Explanation, DerivationsAlikeThroughRowsAndThroughSchemas) {
  const auto with = [](std::size_t perName, std::size_t words) {
    tuning t;
    t.derivationRowWordsPerName = perName;
    t.derivationRowWords = words;
    return t;
  };
  const auto ending = [](std::size_t blockBytes, std::size_t keptIds, std::size_t tablePercent) {
    tuning t;
    t.derivationBlockBytes = blockBytes;
    t.keptDerivationIds = keptIds;
    t.derivationTablePercent = tablePercent;
    return t;
  };
  for (const shape& sh : shapes) {
    shaper g(13);
    for (int round = 0; round < 2; ++round) {
      const std::string text = textOf(round == 0 ? sh.small(g) : sh.medium(g), g);
      SCOPED_TRACE(std::string(sh.name) + ", round " + std::to_string(round));
      const std::string throughSchemas = explained(text, "t", true, with(0, 0)).text();
      EXPECT_EQ(explained(text, "t", true, with(never, never)).text(), throughSchemas);
      EXPECT_EQ(explained(text, "t", true, tuning{}).text(), throughSchemas);
      for (const std::size_t keptIds : {std::size_t{1} << 21, std::size_t{1} << 10}) {
        SCOPED_TRACE("kept ids " + std::to_string(keptIds));
        const std::string replayed = explained(text, "t", true, ending(0, keptIds, 0)).text();
        EXPECT_EQ(explained(text, "t", true, ending(0, keptIds, never)).text(), replayed);
        // Each group's own grow, and one grow for every run of groups.
        for (const std::size_t shared : {std::size_t{1}, never}) {
          tuning t = ending(1, keptIds, 0);
          t.derivationSharedGroups = shared;
          EXPECT_EQ(explained(text, "t", true, t).text(), replayed) << "shared " << shared;
        }
        for (const std::size_t tablePercent : {std::size_t{0}, never}) {
          SCOPED_TRACE("table percent " + std::to_string(tablePercent));
          EXPECT_EQ(explained(text, "t", true, ending(1, keptIds, tablePercent)).text(), replayed);
          EXPECT_EQ(explained(text, "t", true, ending(never, keptIds, tablePercent)).text(),
                    replayed);
        }
      }
    }
  }
}

// The derivations of --explain=all follow the reached sets kept while
// deciding: whether the plain run gives a reached set a row or lets its
// growths visit the schemas of its names, the text stays the same. The
// input of 328 lines is one where it did not, without rows.
TEST(Explanation, DerivationsAlikeWhateverRowsTheReachedSetsGet) {
  const auto rows = [](std::size_t perWord) {
    tuning t;
    t.reachedRowPerWord = perWord;
    return t;
  };
  std::vector<std::pair<std::string, std::string>> texts;
  for (const shape& sh : shapes) {
    shaper g(29);
    for (int round = 0; round < 2; ++round)
      texts.push_back({std::string(sh.name) + ", round " + std::to_string(round),
                       textOf(round == 0 ? sh.small(g) : sh.medium(g), g)});
  }
  std::ifstream chain(std::string(FDPRESERVE_TEST_INPUTS) + "/rows-of-reached-sets.txt");
  texts.push_back({"rows-of-reached-sets.txt", std::string(std::istreambuf_iterator<char>(chain),
                                                           std::istreambuf_iterator<char>())});
  ASSERT_FALSE(texts.back().second.empty());
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    const std::string everyRow = explained(text, "t", true, rows(0)).text();
    EXPECT_EQ(explained(text, "t", true, rows(never)).text(), everyRow);
    EXPECT_EQ(explained(text, "t", true, tuning{}).text(), everyRow);
  }
}

// In a long growth a needed name asks the least it can: B, gained
// through line 3 once line 4 gave A, needs nothing more, since C of the
// left side stands in line 3 and its kept closure holds B. A short growth
// asks every name that Z held in line 3.
TEST(Explanation, NeededNameOfALongGrowthAsksTheLeftSideInItsSchema) {
  const std::string text = "C,E -> B\nC -> C,A,E\nC,B,A, C \nC,A\n";
  const auto kept = [&](std::size_t premiseSteps) {
    tuning t;
    t.derivationPremiseSteps = premiseSteps;
    t.keepPerName = 0, t.keepFixed = 0;
    const std::string all = explained(text, "t", true, t).text();
    const std::size_t at = all.find("t:1: kept: ");
    return at == std::string::npos ? all : all.substr(at, all.find('\n', at) - at);
  };
  EXPECT_EQ(kept(0), "t:1: kept: C, E -> B: +B (line 3)");
  EXPECT_EQ(kept(never), "t:1: kept: C, E -> B: +A (line 4); +B (line 3)");
}

// A name of the left side that Z({A}) gains in a step is no reason for
// that step: A, Q -> C needs neither the step that adds Q nor anything
// before it, under every setting.
TEST(Explanation, LeftSideGainedByTheGrowthOfOneOfItsNames) {
  const std::string text =
      "A, Q\nQ, B\nB, C\nA, D\nA, E\nA -> Q\nQ -> B\nB -> C\nA, Q -> C\nA, D -> C\nA, E -> C\n";
  const std::string expected =
      "t:6: kept: A -> Q: inside schema at line 1\n"
      "t:7: kept: Q -> B: inside schema at line 2\n"
      "t:8: kept: B -> C: inside schema at line 3\n"
      "t:9: kept: A, Q -> C: +B (line 2); +C (line 3)\n"
      "t:10: kept: A, D -> C: +Q (line 1); +B (line 2); +C (line 3)\n"
      "t:11: kept: A, E -> C: +Q (line 1); +B (line 2); +C (line 3)\n"
      "t: preserved (6 dependencies)\n";
  for (const setting& s : settings)
    EXPECT_EQ(explained(text, "t", true, make(s)).text(), expected) << s.name;
}

// Groups served by one name, c, whose Z is not kept (the room of kept
// derivations, 24 ids, takes those of q and b2 and not a's), each from
// one grow of Z({c}) or from a grow of its own: one ends once Z holds f,
// the others where Z reaches b2, whose kept derivation holds the rest.
TEST(Explanation, GroupsOfOneServingNameFromOneGrow) {
  const std::string text =
      "a, b1\nb1, b2\nb2, b3\nb3, b4\nq, r\nr, s\nc, b2\nc, f\np1, p2, p3, p4\n"
      "a -> b1\nb1 -> b2\nb2 -> b3\nb3 -> b4\nq -> r\nr -> s\nq -> s\nb2 -> b4\nc -> b2\nc -> f\n"
      "a, p1 -> b3\na, p2 -> b4\nc, p1 -> b4\nc, p2 -> b3\nc, p3 -> f\nc, p4 -> b4\n";
  const std::string expected =
      "t:16: kept: q -> s: +r (line 5); +s (line 6)\n"
      "t:17: kept: b2 -> b4: +b3 (line 3); +b4 (line 4)\n"
      "t:20: kept: a, p1 -> b3: +b1 (line 1); +b2 (line 2); +b3 (line 3)\n"
      "t:21: kept: a, p2 -> b4: +b1 (line 1); +b2 (line 2); +b3 (line 3); +b4 (line 4)\n"
      "t:22: kept: c, p1 -> b4: +b2 (line 7); +b3 (line 3); +b4 (line 4)\n"
      "t:23: kept: c, p2 -> b3: +b2 (line 7); +b3 (line 3)\n"
      "t:24: kept: c, p3 -> f: +f (line 8)\n"
      "t:25: kept: c, p4 -> b4: +b2 (line 7); +b3 (line 3); +b4 (line 4)\n";
  const auto derivedLines = [](const std::string& all) {
    std::string lines;
    for (std::size_t at = 0, next; at < all.size(); at = next + 1) {
      next = all.find('\n', at);
      const std::string line = all.substr(at, next - at + 1);
      if (line.find(": +") != std::string::npos) lines += line;
    }
    return lines;
  };
  std::vector<setting> all(std::begin(settings), std::end(settings));
  // c serves a run of four groups: cut into runs of three and one, and of
  // two and two.
  const std::tuple<const char*, std::size_t, std::size_t> shares[] = {
      {"room for two kept derivations, one grow for every run", 1, 1024},
      {"room for two kept derivations", 2, 1024},
      {"room for two kept derivations, three groups at most to a grow", 2, 3},
      {"room for two kept derivations, two groups at most to a grow", 2, 2},
      {"room for two kept derivations, a grow for each group", never, 1024}};
  for (const auto& [name, shared, run] : shares)
    all.push_back({name, [shared = shared, run = run](tuning& t) {
                     t.keptDerivationIds = 24;
                     t.derivationSharedGroups = shared;
                     t.derivationSharedRun = run;
                   }});
  for (const setting& s : all)
    EXPECT_EQ(derivedLines(explained(text, "t", true, make(s)).text()), expected) << s.name;
}

// One grow that stands for the grows of several groups keeps no closure
// that a visit would keep: the grows after it would see it. Every way of
// sharing gives the text of a grow for each group.
TEST(Explanation, SharedGrowsKeepNoClosureOfTheirOwn) {
  const std::string text =
      "n0, n10, n1, n10\n"
      "n9, n1, n5, n1\n"
      "n4, n6\n"
      "n4, n9, n9\n"
      "n0, n4, n2\n"
      "n2, n8, n10, n8\n"
      "n3, n4, n8\n"
      "n6, n1 -> n11\n"
      "n4 -> n6\n"
      "n6, n6 -> n0\n"
      "n4, n12 -> n8\n"
      "n1 -> n10, n5\n"
      "n5, n10 -> n8\n"
      "n0, n6 -> n8\n"
      "n3 -> n8, n1\n"
      "n8 -> n3, n12\n"
      "n0, n7 -> n3, n9\n"
      "n10 -> n4\n"
      "n4, n5 -> n12\n"
      "n0, n3 -> n10\n"
      "n2 -> n4, n2\n"
      "n10 -> n7\n"
      "n3, n2 -> n3\n"
      "n10 -> n7\n"
      "n0 -> n2\n"
      "n0 -> n3, n0\n"
      "n12 -> n4, n7\n"
      "n6, n10 -> n1, n6\n"
      "n12 -> n12, n1\n"
      "n1, n4 -> n7, n6\n"
      "n0, n3 -> n0\n"
      "n12 -> n7\n"
      "n11, n8 -> n11\n"
      "n1, n5 -> n3, n0\n"
      "n2 -> n3, n3\n"
      "n8 -> n2\n";
  for (const std::size_t keptIds : std::initializer_list<std::size_t>{0, 8, 16, 24, 40}) {
    const auto with = [keptIds](std::size_t shared, std::size_t run) {
      tuning t;
      t.keptDerivationIds = keptIds;
      t.derivationSharedGroups = shared;
      t.derivationSharedRun = run;
      return t;
    };
    const std::string own = explained(text, "t", true, with(never, 1024)).text();
    for (const auto& [shared, run] :
         {std::pair<std::size_t, std::size_t>{1, 1024}, {2, 1024}, {2, 2}})
      EXPECT_EQ(explained(text, "t", true, with(shared, run)).text(), own)
          << keptIds << " ids, " << shared << " groups, " << run << " to a grow";
  }
}

}  // namespace
