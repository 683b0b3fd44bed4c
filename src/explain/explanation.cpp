#include "explain/explanation.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/ids.h"
#include "engine/growth.h"
#include "engine/inside_one_schema.h"
#include "engine/left_groups.h"
#include "engine/reaching.h"
#include "engine/schema_index.h"
#include "engine/single_names.h"
#include "explain/line_notes.h"
#include "explain/summary.h"
#include "explain/written_names.h"
#include "text/compiled.h"
#include "text/input_format.h"

namespace {

template <typename Ids>
void appendNames(std::string& out, const Ids& ids, const std::vector<std::string_view>& names) {
  bool first = true;
  for (const int id : ids) {
    if (!first) out += ", ";
    first = false;
    appendName(out, names[at(id)]);
  }
}

// A list of idLists as a range for appendNames.
struct listRange {
  const int* first;
  const int* last;
  const int* begin() const { return first; }
  const int* end() const { return last; }
};
listRange listOf(const idLists& lists, std::size_t i) { return {lists.begin(i), lists.end(i)}; }

// For each item, the first item equal to it, from an open-addressing
// table of item numbers: hash(i) and equal(i, j) describe the items.
template <typename Hash, typename Equal>
std::vector<int> firstEqual(std::size_t items, Hash hash, Equal equal) {
  std::size_t size = 16;
  while (size < 2 * items) size *= 2;
  std::vector<int> slots(size, noId);
  std::vector<int> first(items);
  for (std::size_t i = 0; i < items; ++i) {
    for (std::size_t k = hash(i) & (size - 1);; k = (k + 1) & (size - 1)) {
      if (slots[k] == noId) {
        slots[k] = static_cast<int>(i);
        first[i] = static_cast<int>(i);
        break;
      }
      if (equal(at(slots[k]), i)) {
        first[i] = slots[k];
        break;
      }
    }
  }
  return first;
}

bool sameList(const idLists& lists, std::size_t i, std::size_t j) {
  return std::equal(lists.begin(i), lists.end(i), lists.begin(j), lists.end(j));
}

// For each list, the first list equal to it, name for name in order.
std::vector<int> firstEqual(const idLists& lists) {
  return firstEqual(
      lists.size(), [&](std::size_t i) { return hashIds(lists.begin(i), lists.end(i)); },
      [&](std::size_t i, std::size_t j) { return sameList(lists, i, j); });
}

// The same for dependencies, both sides equal.
std::vector<int> firstEqualDependency(const idLists& lefts, const idLists& rights) {
  return firstEqual(
      lefts.size(),
      [&](std::size_t d) {
        return mix(hashIds(lefts.begin(d), lefts.end(d)) + 31 * lefts.length(d)) ^
               hashIds(rights.begin(d), rights.end(d));
      },
      [&](std::size_t d, std::size_t e) {
        return sameList(lefts, d, e) && sameList(rights, d, e);
      });
}

// What became of one distinct dependency.
struct outcome {
  enum { trivial, inside, derived, lost } kind = trivial;
  int schema = noId;   // inside: the first schema that holds it
  std::string detail;  // derived: the steps; lost: the reached and missing lines' bodies
};

class explainer {
 public:
  explainer(std::string_view input, const std::string& inputName, bool everyOne,
            const tuning& settings)
      : text(input), name(inputName), all(everyOne), t(settings), c(compileText(text, &places)) {}

  explanation run() {
    firstSchema = firstEqual(places.schemasAsWritten);
    firstDependency = firstEqualDependency(places.leftsAsWritten, places.rightsAsWritten);
    decide();
    explanation e{std::string(), true};
    e.text = write(e.preserved);
    return e;
  }

 private:
  bool isFirst(std::size_t d) const { return firstDependency[d] == static_cast<int>(d); }
  std::size_t lineOfSchema(int s) const { return places.schemaLines[at(firstSchema[at(s)])]; }

  // What becomes of every distinct dependency: trivial or inside one
  // schema (step 1 of the test), else kept or lost by Z of its left side,
  // grown once per group of equal left sides; with all, the derivations of
  // the kept ones once every group is decided.
  void decide() {
    outcomes.resize(c.lefts.size());
    if (!all) {
      decideLost();
      return;
    }
    const schemaIndex index(c, t);
    std::vector<int> rest = markTrivialAndInside(index);
    const std::vector<std::uint32_t> bounds = groupByLeft(c.lefts, rest);
    const std::size_t groups = bounds.size() - 1;
    singleNameCaches caches(c, index, t);
    std::vector<int> firsts(groups);
    for (std::size_t g = 0; g < groups; ++g) firsts[g] = rest[bounds[g]];
    caches.countHolders(c.lefts, firsts.data(), firsts.data() + groups);
    const idLists waiting = invert(c.lefts, c.names);
    growth z(c, waiting, t, caches);
    for (std::size_t g = 0; g < groups; ++g)
      decideGroup(rest.data() + bounds[g], rest.data() + bounds[g + 1], caches, z);
    std::vector<std::size_t> order(laterFrom.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return laterFrom[i] < laterFrom[j]; });
    for (const std::size_t i : order) {
      const std::size_t x = at(laterGroup[i]);
      derive(c.lefts.begin(x), c.lefts.end(x), keptLater.begin(i), keptLater.end(i), laterFrom[i],
             z, caches);
    }
  }

  // Without all, only the lost dependencies are told: the test's own
  // steps pass the others, those that the kept Z of a shared single name
  // decides included, and only the groups left are decided here.
  void decideLost() {
    const bool near = looksNearby(c, t);
    std::vector<int> rest = notTrivial(c, near);
    const schemaIndex index(c, t, near ? &rest : nullptr);
    rest = notInOneSchema(c, index, rest);
    singleNameCaches caches(c, index, t, &rest);
    // A repeated dependency is told once, on its first line.
    rest.erase(std::remove_if(rest.begin(), rest.end(), [&](int d) { return !isFirst(at(d)); }),
               rest.end());
    caches.countHolders(c.lefts, rest.data(), rest.data() + rest.size());
    const idLists waiting = invert(c.lefts, c.names);
    growth z(c, waiting, t, caches);
    dropReachedFromSharedNames(c, rest, caches, z);
    const std::vector<std::uint32_t> bounds = groupByLeft(c.lefts, rest);
    for (std::size_t g = 0; g + 1 < bounds.size(); ++g)
      decideGroup(rest.data() + bounds[g], rest.data() + bounds[g + 1], caches, z);
  }

  // Marks the trivial dependencies and those inside one schema; the others
  // in their order.
  std::vector<int> markTrivialAndInside(const schemaIndex& index) {
    std::vector<int> rest, both;
    for (std::size_t d = 0; d < c.lefts.size(); ++d) {
      if (!isFirst(d)) continue;
      if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
        continue;  // trivial
      both.clear();
      std::set_union(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                     std::back_inserter(both));
      if (index.holdsAll(both.data(), both.data() + both.size())) {
        outcomes[d].kind = outcome::inside;
        if (all) outcomes[d].schema = index.firstHolding(both.data(), both.data() + both.size());
        continue;
      }
      rest.push_back(static_cast<int>(d));
    }
    return rest;
  }

  // The dependencies [firstOne, lastOne), of one left side: lost or kept.
  void decideGroup(const int* firstOne, const int* lastOne, singleNameCaches& caches, growth& z) {
    const std::size_t x = at(*firstOne);
    const int* first = c.lefts.begin(x);
    const int* last = c.lefts.end(x);
    rightsOf(firstOne, lastOne, groupWant);
    groupKept.clear();
    if (reaches(first, last, groupWant, caches, z)) {
      groupKept.assign(firstOne, lastOne);
    } else {
      // Some dependency of the group is lost: Z to its end tells which.
      z.grow(first, last, {}, true);
      std::vector<int> reached = z.z();
      std::sort(reached.begin(), reached.end());
      inGrowth.clear();
      for (int b : reached) inGrowth.add(b);
      for (const int* d = firstOne; d != lastOne; ++d) {
        if (std::all_of(c.rights.begin(at(*d)), c.rights.end(at(*d)),
                        [&](int b) { return inGrowth.has(b); }))
          groupKept.push_back(*d);
        else
          lose(at(*d), reached);
      }
    }
    if (!all || groupKept.empty()) return;
    keptLater.items.insert(keptLater.items.end(), groupKept.begin(), groupKept.end());
    keptLater.close();
    // A single name of a larger left side whose kept Z holds every right
    // side: its derivation serves, and it serves every such left side in a
    // row.
    int from = noId;
    if (last - first > 1)
      for (const int* a = first; a != last && from == noId; ++a) {
        const int row = caches.reachedOf(*a);
        if (row >= 0 && std::all_of(groupWant.begin(), groupWant.end(),
                                    [&](int b) { return caches.rows().has(row, b); }))
          from = *a;
      }
    laterFrom.push_back(from);
    laterGroup.push_back(*firstOne);
  }

  // The distinct ids of the right sides of the dependencies [first, last).
  void rightsOf(const int* first, const int* last, std::vector<int>& ids) {
    ids.clear();
    marked.clear();
    for (const int* d = first; d != last; ++d)
      for (const int* b = c.rights.begin(at(*d)); b != c.rights.end(at(*d)); ++b)
        if (marked.add(*b)) ids.push_back(*b);
  }

  // Dependency d is lost; reached is Z of its left side, ascending, and
  // inGrowth holds it.
  void lose(std::size_t d, const std::vector<int>& reached) {
    outcome& o = outcomes[d];
    o.kind = outcome::lost;
    o.detail = "reached: ";
    appendNames(o.detail, reached, places.names);
    o.detail += "\nmissing: ";
    bool firstMissing = true;
    marked.clear();
    for (const int b : listOf(places.rightsAsWritten, d)) {
      if (inGrowth.has(b) || !marked.add(b)) continue;
      if (!firstMissing) o.detail += ", ";
      firstMissing = false;
      appendName(o.detail, places.names[at(b)]);
    }
    o.detail += "\n";
  }

  // The steps by which Z of the left side reaches the right side of each
  // dependency of [firstKept, lastKept). Z is grown once, as a derivation,
  // towards all their right sides, or Z({from}) is, when from names one of
  // the left side that reaches them all; each dependency then takes only
  // what it needs of it. Walking the steps backwards from the last one
  // that adds a name of Y: a step is needed when it adds a name that is
  // needed, and then every name that Z held in its schema before it is
  // needed too (the closure may have used any of them). A needed step
  // lists only its needed names outside the left side: on replay, Z * R
  // then holds all that it held in the whole growth, so each listed name
  // still lies in closure(Z * R) * R.
  void derive(const int* first, const int* last, const int* firstKept, const int* lastKept,
              int from, growth& z, const singleNameCaches& caches) {
    const std::vector<int>& order = z.z();
    const std::vector<growth::step>& steps = z.steps();
    const auto endOf = [&](std::size_t k) {
      return k + 1 < steps.size() ? steps[k + 1].first : order.size();
    };
    if (from == noId || from != grownFrom) {
      grownFrom = noId;
      std::vector<int> want;
      rightsOf(firstKept, lastKept, want);
      const int* start = first;
      const int* stop = last;
      if (from != noId) start = &from, stop = &from + 1;
      // The derivations of single names that several left sides share are
      // grown once and replayed; a left side of one name is its own.
      for (const int* a = start; a != stop; ++a) {
        if (z.hasDerivation(*a) || (stop - start > 1 && !caches.worthSharing(*a))) continue;
        z.growStepwise(a, a + 1, {}, true);
        z.keepDerivation(*a);
      }
      z.growStepwise(start, stop, want, from != noId);
      if (from != noId) grownFrom = from;
      // stepOf[b]: 1 + the step in which b joined Z; 0 for the start.
      // Valid for the ids of Z only.
      if (stepOf.size() < at(c.names)) stepOf.assign(at(c.names), 0);
      inGrowth.clear();
      for (int b : order) stepOf[at(b)] = 0, inGrowth.add(b);
      for (std::size_t k = 0; k < steps.size(); ++k)
        for (std::size_t i = steps[k].first; i < endOf(k); ++i) stepOf[at(order[i])] = k + 1;
    }
    inLeft.clear();
    for (const int* a = first; a != last; ++a) inLeft.add(*a);
    const auto stepOfName = [&](int b) -> std::size_t {
      return inLeft.has(b) || !inGrowth.has(b) ? 0 : stepOf[at(b)];
    };

    std::vector<std::size_t> chosen;
    std::vector<int> names;
    for (const int* kept = firstKept; kept != lastKept; ++kept) {
      const int d = *kept;
      marked.clear();
      std::size_t needed = 0;
      // needs[k]: step k adds a needed name.
      const auto mark = [&](int b) {
        const std::size_t k = stepOfName(b);
        if (k > 0 && marked.add(b)) needs[k - 1] = 1;
      };
      for (const int* b = c.rights.begin(at(d)); b != c.rights.end(at(d)); ++b)
        needed = std::max(needed, stepOfName(*b));
      needs.assign(needed, 0);
      for (const int* b = c.rights.begin(at(d)); b != c.rights.end(at(d)); ++b) mark(*b);
      chosen.clear();
      for (std::size_t k = needed; k-- > 0;) {
        if (!needs[k]) continue;
        chosen.push_back(k);
        const std::size_t r = at(steps[k].schema);
        for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
          if (stepOfName(*a) <= k) mark(*a);
      }
      outcome& o = outcomes[at(d)];
      o.kind = outcome::derived;
      for (std::size_t j = chosen.size(); j-- > 0;) {
        const std::size_t k = chosen[j];
        names.clear();
        for (std::size_t i = steps[k].first; i < endOf(k); ++i)
          if (marked.has(order[i])) names.push_back(order[i]);
        std::sort(names.begin(), names.end());
        if (j + 1 < chosen.size()) o.detail += "; ";
        o.detail += '+';
        appendNames(o.detail, names, places.names);
        o.detail += " (line ";
        o.detail += std::to_string(lineOfSchema(steps[k].schema));
        o.detail += ')';
      }
    }
  }

  void appendDependency(std::string& out, std::size_t d) const {
    appendNames(out, listOf(places.leftsAsWritten, d), places.names);
    out += " -> ";
    appendNames(out, listOf(places.rightsAsWritten, d), places.names);
  }

  // The text; preserved tells whether no dependency is lost.
  std::string write(bool& preserved) const {
    std::string out;
    lineNotes notes(name, out, text);
    const std::string_view body = withoutByteOrderMark(text);
    std::size_t number = 0, schema = 0, dependency = 0, lost = 0, distinct = 0;
    std::vector<std::string_view> names, outside;
    forEachLine(body, [&](std::string_view line) {
      ++number;
      if (number == 1 && body.size() != text.size()) notes.byteOrderMark(number);
      if (number == 1) notes.wholeInput(places.schemaLines.size(), places.dependencyLines.size());
      names.clear();
      outside.clear();
      const classified k = classify(line);
      const auto collect = [&](std::string_view n) { names.push_back(n); };
      if (k.kind == lineKind::ignored) {
        notes.ignored(number, line);
        return;
      }
      if (k.kind == lineKind::schema) {
        forEachName(line, collect);
        notes.schema(number, line, names);
        ++schema;
        return;
      }
      const std::size_t d = dependency++;
      forEachName(line.substr(0, k.arrow), collect);
      forEachName(line.substr(k.arrow + 2), collect);
      stampSet& seen = outsideSeen;
      seen.clear();
      for (const int b : listOf(places.leftsAsWritten, d))
        if (c.schemasOf.length(at(b)) == 0 && seen.add(b)) outside.push_back(places.names[at(b)]);
      for (const int b : listOf(places.rightsAsWritten, d))
        if (c.schemasOf.length(at(b)) == 0 && seen.add(b)) outside.push_back(places.names[at(b)]);
      notes.names(number, names, outside);
      if (!isFirst(d)) return;
      ++distinct;
      const outcome& o = outcomes[d];
      if (o.kind == outcome::lost) {
        ++lost;
        notes.start(number);
        out += "lost: ";
        appendDependency(out, d);
        out += '\n';
        // The detail is the bodies of the reached and missing lines.
        const std::size_t split = o.detail.find('\n') + 1;
        notes.start(number);
        out.append(o.detail, 0, split);
        notes.start(number);
        out.append(o.detail, split, std::string::npos);
        return;
      }
      if (!all) return;
      notes.start(number);
      out += "kept: ";
      appendDependency(out, d);
      out += ": ";
      if (o.kind == outcome::trivial) {
        out += "trivial";
      } else if (o.kind == outcome::inside) {
        out += "inside schema at line ";
        out += std::to_string(lineOfSchema(o.schema));
      } else {
        out += o.detail;
      }
      out += '\n';
    });
    (void)schema;
    out += summaryLine(name, lost, distinct);
    preserved = lost == 0;
    return out;
  }

  std::string_view text;
  const std::string& name;
  bool all;
  const tuning& t;
  textPlaces places;
  compiled c;
  std::vector<int> firstSchema, firstDependency;
  std::vector<outcome> outcomes;
  std::vector<std::size_t> stepOf;
  stampSet marked{static_cast<std::size_t>(c.names)};
  stampSet inGrowth{static_cast<std::size_t>(c.names)};
  stampSet inLeft{static_cast<std::size_t>(c.names)};
  std::vector<char> needs;
  std::vector<int> groupWant, groupKept;  // of the group being decided
  // The groups whose derivations are written once every group is decided:
  // their kept dependencies, the name whose Z serves them (or noId), and
  // a dependency of the group, for its left side.
  idLists keptLater;
  std::vector<int> laterFrom, laterGroup;
  int grownFrom = noId;  // the growth is Z of this name, whole
  mutable stampSet outsideSeen{static_cast<std::size_t>(c.names)};
};

}  // namespace

explanation explained(std::string_view text, const std::string& name, bool all,
                      const tuning& settings) {
  return explainer(text, name, all, settings).run();
}

std::string explain(std::string_view text, const std::string& name, bool all) {
  return explained(text, name, all, tuning{}).text;
}
