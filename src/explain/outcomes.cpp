// The explanation's decision is the test's own (decision.h), with a
// recorder that goes on past a loss, notes what it is told and, with all,
// derives every kept dependency once every group is decided.
#include "explain/outcomes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/ids.h"
#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "explain/derivations.h"

namespace {

// The steps by which Z of a left side reaches the right side of each of
// its kept dependencies. Z is grown once, as a derivation, towards all
// their right sides, or Z({from}) is, when from names one of the left side
// that reaches them all; each dependency then takes only what it needs of
// it. Walking the steps backwards from the last one that adds a name of
// Y: a step is needed when it adds a name that is needed, and then every
// name that Z held in its schema before it is needed too (the closure may
// have used any of them). A needed step lists only its needed names
// outside the left side: on replay, Z * R then holds all that it held in
// the whole growth, so each listed name still lies in closure(Z * R) * R.
class deriver {
 public:
  deriver(const compiled& source, const tuning& settings, outcomes& told)
      : c(source),
        out(told),
        steps(source, settings),
        stepOf(at(source.names), 0),
        marked(at(source.names)) {}

  void derive(const int* first, const int* last, const int* firstKept, const int* lastKept,
              int from, growth& z, const singleNameCaches& caches) {
    if (from == noId || from != grownFrom) grow(first, last, firstKept, lastKept, from, z, caches);
    // The names of the left side are in Z from the start, whatever step
    // of Z({from}) took them.
    saved.clear();
    for (const int* a = first; a != last; ++a) saved.push_back(stepOf[at(*a)]), stepOf[at(*a)] = 0;
    for (const int* kept = firstKept; kept != lastKept; ++kept) tell(at(*kept));
    for (std::size_t i = 0; i < saved.size(); ++i) stepOf[at(first[i])] = saved[i];
  }

 private:
  void grow(const int* first, const int* last, const int* firstKept, const int* lastKept, int from,
            growth& z, const singleNameCaches& caches) {
    grownFrom = noId;
    std::vector<int> want;
    marked.clear();
    for (const int* d = firstKept; d != lastKept; ++d)
      for (const int* b = c.rights.begin(at(*d)); b != c.rights.end(at(*d)); ++b)
        if (marked.add(*b)) want.push_back(*b);
    const int* start = first;
    const int* stop = last;
    if (from != noId) start = &from, stop = &from + 1;
    // The derivations of single names that several left sides share are
    // grown once and replayed; a left side of one name is its own.
    for (const int* a = start; a != stop; ++a) {
      if (steps.has(*a) || (stop - start > 1 && !caches.worthSharing(*a))) continue;
      steps.grow(z, a, a + 1, {}, true);
      steps.keep(*a, z);
    }
    steps.grow(z, start, stop, want, from != noId);
    if (from != noId) grownFrom = from;
    // stepOf[b]: this growth's number, then 1 + the step in which b
    // joined Z, in the low 32 bits; an entry of an earlier growth counts
    // as 0, as the start and the names outside Z do.
    ++growths;
    const std::vector<int>& order = z.z();
    for (std::size_t k = 0; k < steps.steps().size(); ++k)
      for (std::size_t i = steps.steps()[k].first; i < endOf(k, z); ++i)
        stepOf[at(order[i])] = growths << 32 | (k + 1);
  }

  std::size_t endOf(std::size_t k, const growth& z) const {
    const std::vector<derivations::step>& s = steps.steps();
    return k + 1 < s.size() ? s[k + 1].first : z.z().size();
  }
  std::size_t stepOfName(int b) const {
    const std::uint64_t entry = stepOf[at(b)];
    return entry >> 32 == growths ? static_cast<std::uint32_t>(entry) : 0;
  }

  // The steps that dependency d needs, into its outcome. inStep[k]
  // counts the needed names of step k, and then becomes the end of their
  // place in ordered, where they are put step by step.
  void tell(std::size_t d) {
    const std::vector<derivations::step>& s = steps.steps();
    marked.clear();
    picked.clear();
    std::size_t needed = 0;
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
      needed = std::max(needed, stepOfName(*b));
    inStep.assign(needed, 0);
    // b, which joined Z in step k - 1 of this growth, is needed.
    const auto mark = [&](int b, std::size_t k) {
      if (marked.add(b)) ++inStep[k - 1], picked.push_back(b);
    };
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
      if (const std::size_t k = stepOfName(*b); k > 0) mark(*b, k);
    for (std::size_t k = needed; k-- > 0;) {
      if (inStep[k] == 0) continue;
      const std::size_t r = at(s[k].schema);
      for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
        if (const std::size_t j = stepOfName(*a); j > 0 && j <= k) mark(*a, j);
    }
    // The needed steps in their order, each with its needed names,
    // ascending.
    std::size_t count = 0, total = 0;
    for (std::uint32_t& n : inStep) {
      count += n > 0;
      const std::uint32_t first = static_cast<std::uint32_t>(total);
      total += n;
      n = first;
    }
    ordered.resize(total);
    for (const int b : picked) ordered[inStep[stepOfName(b) - 1]++] = b;
    out.kinds[d] = outcomes::derived;
    out.detail[d] = out.packed.size();
    out.packed.put(count);
    std::uint32_t begin = 0;
    for (std::size_t k = 0; k < needed; ++k) {
      const std::uint32_t end = inStep[k];
      if (end == begin) continue;
      int* first = ordered.data() + begin;
      int* last = ordered.data() + end;
      std::sort(first, last);
      out.packed.put(at(s[k].schema));
      out.packed.putList(idSpan{first, last});
      begin = end;
    }
  }

  // A part of a list of ids, for packedIds::putList.
  struct idSpan {
    const int* first;
    const int* last;
    const int* begin() const { return first; }
    const int* end() const { return last; }
  };

  const compiled& c;
  outcomes& out;
  derivations steps;
  std::vector<std::uint64_t> stepOf, saved;
  std::uint64_t growths = 0;
  std::vector<int> picked, ordered;
  stampSet marked;
  std::vector<std::uint32_t> inStep;
  int grownFrom = noId;  // the growth is Z of this name, whole
};

// The recorder of decision.h: every group is decided; with all, the
// schema of each dependency inside one, and the kept groups, whose
// derivations are made once every group is decided.
template <bool all>
class teller {
 public:
  static constexpr bool goesOn = true;
  static constexpr bool tellsSchema = all;
  static constexpr bool tellsKept = all;

  teller(const compiled& source, const textPlaces& where, const std::vector<int>& firsts,
         const tuning& settings, outcomes& told)
      : c(source),
        places(where),
        firstDependency(firsts),
        t(settings),
        out(told),
        inGrowth(at(source.names)),
        marked(at(source.names)) {}

  // A repeated dependency is told once, on its first line.
  void asked(std::vector<int>& ds) {
    ds.erase(
        std::remove_if(ds.begin(), ds.end(), [&](int d) { return firstDependency[at(d)] != d; }),
        ds.end());
  }
  void inside(int d, int schema) {
    out.kinds[at(d)] = outcomes::inside;
    out.schema[at(d)] = schema;
  }
  void kept(const int* first, const int* last, const std::vector<int>& want,
            singleNameCaches& caches, growth&) {
    later(first, first, last, want, caches);
  }
  // Some dependency of the group is lost: Z to its end tells which.
  void lost(const int* first, const int* last, const std::vector<int>& want,
            singleNameCaches& caches, growth& z) {
    reached = z.z();
    std::sort(reached.begin(), reached.end());
    inGrowth.clear();
    for (int b : reached) inGrowth.add(b);
    keptOnes.clear();
    for (const int* d = first; d != last; ++d) {
      if (std::all_of(c.rights.begin(at(*d)), c.rights.end(at(*d)),
                      [&](int b) { return inGrowth.has(b); }))
        keptOnes.push_back(*d);
      else
        lose(at(*d));
    }
    later(first, keptOnes.data(), keptOnes.data() + keptOnes.size(), want, caches);
  }

  void decided(singleNameCaches& caches, growth& z) {
    if constexpr (all) {
      std::vector<std::size_t> order(laterFrom.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t i, std::size_t j) { return laterFrom[i] < laterFrom[j]; });
      deriver derivation(c, t, out);
      for (const std::size_t i : order) {
        const std::size_t x = at(laterGroup[i]);
        derivation.derive(c.lefts.begin(x), c.lefts.end(x), keptLater.begin(i), keptLater.end(i),
                          laterFrom[i], z, caches);
      }
    }
  }

 private:
  // The kept dependencies [firstKept, lastKept) of the group of first are
  // derived later. A single name of a larger left side whose kept Z
  // holds every right side of the group: its derivation serves, and it
  // serves every such left side in a row.
  void later(const int* first, const int* firstKept, const int* lastKept,
             const std::vector<int>& want, const singleNameCaches& caches) {
    if (!all || firstKept == lastKept) return;
    keptLater.items.insert(keptLater.items.end(), firstKept, lastKept);
    keptLater.close();
    const std::size_t x = at(*first);
    int from = noId;
    if (c.lefts.length(x) > 1)
      for (const int* a = c.lefts.begin(x); a != c.lefts.end(x) && from == noId; ++a) {
        const int row = caches.reachedOf(*a);
        if (row >= 0 &&
            std::all_of(want.begin(), want.end(), [&](int b) { return caches.rows().has(row, b); }))
          from = *a;
      }
    laterFrom.push_back(from);
    laterGroup.push_back(*first);
  }

  // Dependency d is lost; reached is Z of its left side, ascending, and
  // inGrowth holds it.
  void lose(std::size_t d) {
    out.kinds[d] = outcomes::lost;
    out.detail[d] = out.packed.size();
    out.packed.putList(reached);
    missing.clear();
    marked.clear();
    for (const int* b = places.rightsAsWritten.begin(d); b != places.rightsAsWritten.end(d); ++b)
      if (!inGrowth.has(*b) && marked.add(*b)) missing.push_back(*b);
    out.packed.putList(missing);
  }

  const compiled& c;
  const textPlaces& places;
  const std::vector<int>& firstDependency;
  const tuning& t;
  outcomes& out;
  stampSet inGrowth, marked;
  std::vector<int> reached, keptOnes, missing;
  // The groups whose derivations are made once every group is decided:
  // their kept dependencies, the name whose Z serves them (or noId), and
  // a dependency of the group, for its left side.
  idLists keptLater;
  std::vector<int> laterFrom, laterGroup;
};

template <bool all>
bool decideAs(const compiled& c, const textPlaces& places, const std::vector<int>& firsts,
              const tuning& settings, outcomes& out) {
  teller<all> r(c, places, firsts, settings, out);
  return decision::decide(c, settings, r);
}

}  // namespace

bool decideOutcomes(const compiled& c, const textPlaces& places,
                    const std::vector<int>& firstDependency, bool all, const tuning& settings,
                    outcomes& out) {
  out.kinds.assign(c.lefts.size(), outcomes::trivial);
  out.schema.assign(c.lefts.size(), noId);
  out.detail.assign(c.lefts.size(), 0);
  return all ? decideAs<true>(c, places, firstDependency, settings, out)
             : decideAs<false>(c, places, firstDependency, settings, out);
}
