// The dependency-preservation test on the compiled form of its input.
//
// For a left side X, the names that the projections of F onto the schemas
// determine from X form the smallest Z with X in Z and, for every schema R,
// closure(Z * R) * R in Z. Z depends only on X, and it only grows with X.
// The test therefore
//  1. passes at once every dependency that is trivial or whose names all
//     lie in one schema (that schema alone derives it);
//  2. groups the others by left side and grows Z once per group, stopping
//     when every right side of the group is inside;
//  3. reuses what is computed once: for a single name a, Z({a}), which lies
//     inside Z(X) for every X that holds a or reaches a; it is shared by
//     the names that reach each other through one-name dependencies inside
//     one schema, and it joins a growing Z whole as soon as Z reaches a
//     name that it belongs to. For closures, the closure of a single name,
//     shared by all names that determine each other; a closure that holds
//     or reaches such a name goes on from that closure.
// Schemas are revisited only when Z gains a name inside them, those that
// hold a missing right-side name first. A closure stops as soon as it
// covers its schema, unless it has run long: then it is finished and kept
// when it is the closure of a single name.
// The verdict does not depend on the order in which dependencies are
// examined, so the cheap ones go first.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "closer.h"
#include "compiled.h"
#include "components.h"
#include "intrinsics.h"
#include "preservation.h"
#include "schema_index.h"

namespace {

using std::size_t;

size_t at(int id) { return static_cast<size_t>(id); }

// A membership mark over ids that is cleared in constant time.
class marks {
 public:
  explicit marks(size_t n) : stamp(n, 0) {}
  void clear() {
    if (++current == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      current = 1;
    }
  }
  bool has(int id) const { return stamp[at(id)] == current; }
  // True when id was not marked before.
  bool add(int id) {
    std::uint32_t& s = stamp[at(id)];
    if (s == current) return false;
    s = current;
    return true;
  }
  void remove(int id) { stamp[at(id)] = 0; }

 private:
  std::vector<std::uint32_t> stamp;
  std::uint32_t current = 1;
};

// Sets of ids as rows of bits, allocated on demand within a fixed budget.
class bitRows {
 public:
  bitRows(int names, size_t budgetWords)
      : words((static_cast<size_t>(names) + 63) / 64), budget(budgetWords) {}
  // A new empty row, or -1 when the budget is spent.
  int add() {
    if ((rows + 1) * words > budget) return -1;
    bits.resize((++rows) * words, 0);
    return static_cast<int>(rows - 1);
  }
  void set(int row, int id) {
    bits[at(row) * words + at(id) / 64] |= std::uint64_t{1} << (at(id) % 64);
  }
  bool has(int row, int id) const {
    return (bits[at(row) * words + at(id) / 64] >> (at(id) % 64)) & 1;
  }
  const std::uint64_t* bitsOf(int row) const { return bits.data() + at(row) * words; }
  // Calls f(id) for every id of the row, ascending.
  template <typename F>
  void forEach(int row, F f) const {
    const std::uint64_t* word = bits.data() + at(row) * words;
    for (size_t k = 0; k < words; ++k)
      for (std::uint64_t left = word[k]; left != 0; left &= left - 1)
        f(static_cast<int>(64 * k + static_cast<size_t>(lowestSetBit(left))));
  }

 private:
  size_t words;
  size_t budget;  // words in all rows together
  size_t rows = 0;
  std::vector<std::uint64_t> bits;
};

// The graphs a -> b for every dependency {a} -> ...b...: all such edges
// (names in one component determine each other and share one closure),
// and those whose two names lie in one schema (b is then in Z({a}), so Z
// of b lies inside Z of a, and the names of one component share one Z).
struct singleNameGraphs {
  idLists closure, reached;
};

singleNameGraphs singleNameEdges(const compiled& c, const schemaIndex& index) {
  const size_t n = static_cast<size_t>(c.names);
  std::vector<std::vector<int>> all(n), inSchema(n);
  for (size_t d = 0; d < c.lefts.size(); ++d) {
    if (c.lefts.length(d) != 1) continue;
    const int a = *c.lefts.begin(d);
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b) {
      if (*b == a) continue;
      all[at(a)].push_back(*b);
      const int pair[2] = {std::min(a, *b), std::max(a, *b)};
      if (index.holdsAll(pair, pair + 2)) inSchema[at(a)].push_back(*b);
    }
  }
  singleNameGraphs g;
  for (size_t a = 0; a < n; ++a) {
    g.closure.items.insert(g.closure.items.end(), all[a].begin(), all[a].end());
    g.closure.close();
    g.reached.items.insert(g.reached.items.end(), inSchema[a].begin(), inSchema[a].end());
    g.reached.close();
  }
  return g;
}

// The words that kept sets may take for this input.
size_t rowWords(const compiled& c, const tuning& t) {
  const size_t ids = c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
  return t.rowWordsBudget + t.rowWordsPerId * ids;
}

class preservation {
 public:
  preservation(const compiled& source, const tuning& settings)
      : c(source),
        t(settings),
        n(static_cast<size_t>(source.names)),
        index(source, settings),
        closing(source, settings),
        single(source, settings),
        rows(source.names, rowWords(source, settings)),
        inZ(n),
        needed(n),
        inSchema(n),
        queued(source.schemas.size(), 0),
        hotOf(source.schemas.size(), 0) {
    const singleNameGraphs graphs = singleNameEdges(c, index);
    closureComponent = stronglyConnected(graphs.closure);
    reachedComponent = stronglyConnected(graphs.reached);
    closureRow.assign(n, -1);
    reachedRow.assign(n, -1);
    groupsHolding.assign(n, 0);
    absorbed.assign(n, 0);
    // What follows from nothing lies inside every closure: it joins every Z
    // through any schema, whether Z shares a name with that schema or not.
    single.begin(nullptr, nullptr);
    single.run([](int) { return false; });
    for (int a : single.reached())
      if (c.schemasOf.length(at(a)) > 0) fromNothing.push_back(a);
    onRight.assign(n, 0);
    for (int b : c.rights.items) onRight[at(b)] = 1;
  }

  bool run() {
    // 1. Trivial dependencies and those inside one schema.
    // The lookups miss the caches; the one a few dependencies ahead is
    // started while this one is answered.
    std::vector<int> rest;
    idLists both;
    for (size_t d = 0; d < c.lefts.size(); ++d) {
      std::set_union(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                     std::back_inserter(both.items));
      both.close();
    }
    const size_t ahead = 8;
    for (size_t d = 0; d < c.lefts.size(); ++d) {
      if (d + ahead < both.size()) index.prefetch(both.begin(d + ahead), both.end(d + ahead));
      if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
        continue;
      if (!index.holdsAll(both.begin(d), both.end(d))) rest.push_back(static_cast<int>(d));
    }

    // 2. The others, grouped by left side.
    const std::vector<size_t> bounds = groupByLeft(rest);
    const size_t groups = bounds.size() - 1;
    // Z of a component pays only when several of these left sides hold it.
    std::vector<std::uint32_t> counted(n, 0);
    for (size_t g = 0; g < groups; ++g) {
      const size_t x = at(rest[bounds[g]]);
      const auto group = static_cast<std::uint32_t>(g + 1);
      for (const int* a = c.lefts.begin(x); a != c.lefts.end(x); ++a) {
        const size_t component = at(reachedComponent[at(*a)]);
        if (counted[component] != group) counted[component] = group, ++groupsHolding[component];
      }
    }
    for (size_t g = 0; g < groups; ++g) {
      needed.clear();
      want.clear();
      for (size_t k = bounds[g]; k < bounds[g + 1]; ++k) {
        const size_t d = at(rest[k]);
        for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
          if (needed.add(*b)) want.push_back(*b);
      }
      const size_t x = at(rest[bounds[g]]);
      if (!reaches(c.lefts.begin(x), c.lefts.end(x))) return false;
    }
    return true;
  }

 private:
  // Reorders ds so that the dependencies of one left side stand together,
  // groups in the order of their first member, members in their order;
  // group g is ds[bounds[g] .. bounds[g + 1]) of the bounds returned. A
  // number for each distinct left side from an open-addressing table over
  // the left sides' id lists, then a counting sort by that number: linear,
  // where sorting by the id lists themselves spent most of the time on
  // large inputs.
  std::vector<size_t> groupByLeft(std::vector<int>& ds) const {
    struct slot {
      std::uint32_t tag = 0;  // the hash's high half
      int group = -1;         // -1: empty
    };
    size_t slots = 16;
    while (slots < 2 * ds.size()) slots *= 2;
    const size_t mask = slots - 1;
    std::vector<slot> table(slots);
    std::vector<int> firstOf;    // per group, its first dependency
    std::vector<size_t> bounds;  // per group, its count, then its start
    std::vector<int> number(ds.size());
    for (size_t k = 0; k < ds.size(); ++k) {
      const size_t d = at(ds[k]);
      const std::uint64_t h = hashIds(c.lefts.begin(d), c.lefts.end(d));
      const auto tag = static_cast<std::uint32_t>(h >> 32);
      size_t i = static_cast<size_t>(h) & mask;
      for (;; i = (i + 1) & mask) {
        slot& s = table[i];
        if (s.group < 0) {
          s = {tag, static_cast<int>(firstOf.size())};
          firstOf.push_back(ds[k]);
          bounds.push_back(0);
          break;
        }
        const size_t e = at(firstOf[at(s.group)]);
        if (s.tag == tag &&
            std::equal(c.lefts.begin(d), c.lefts.end(d), c.lefts.begin(e), c.lefts.end(e)))
          break;
      }
      number[k] = table[i].group;
      ++bounds[at(number[k])];
    }
    size_t sum = 0;
    for (size_t& members : bounds) sum += std::exchange(members, sum);
    bounds.push_back(sum);
    std::vector<size_t> next(bounds.begin(), bounds.end() - 1);
    std::vector<int> sorted(ds.size());
    for (size_t k = 0; k < ds.size(); ++k) sorted[next[at(number[k])]++] = ds[k];
    ds.swap(sorted);
    return bounds;
  }

  // True when Z of the left side [first, last) holds every id of want.
  bool reaches(const int* first, const int* last) {
    if (last - first == 1) {
      const int row = reachedOf(*first);
      if (row >= 0) return covered(want, [&](int b) { return rows.has(row, b); });
      return grow(first, last, false);  // the budget is spent; grow directly
    }
    // Lower bounds from the single names that several left sides share;
    // the growth below starts from them.
    std::vector<int> open = want;
    for (const int* a = first; a != last; ++a) {
      const size_t component = at(reachedComponent[at(*a)]);
      if (reachedRow[component] == -1 && at(groupsHolding[component]) < t.shareWhenHeldBy) continue;
      const int row = reachedOf(*a);
      if (row < 0) continue;
      open.erase(std::remove_if(open.begin(), open.end(), [&](int b) { return rows.has(row, b); }),
                 open.end());
      if (open.empty()) return true;
    }
    return grow(first, last, false);
  }

  template <typename Has>
  static bool covered(const std::vector<int>& ids, Has has) {
    for (int b : ids)
      if (!has(b)) return false;
    return true;
  }

  // Z({a}), computed once for a's component; the row index, or -1 when
  // out of budget.
  int reachedOf(int a) {
    int& row = reachedRow[at(reachedComponent[at(a)])];
    if (row != -1) return row < 0 ? -1 : row;
    row = -2;
    // Grows to the fixed point: no name is wanted.
    const std::vector<int> saved = std::move(want);
    want.clear();
    needed.clear();
    grow(&a, &a + 1, true);
    want = saved;
    needed.clear();
    for (int b : want) needed.add(b);
    const int made = rows.add();
    if (made >= 0)
      for (int b : z) rows.set(made, b);
    reachedRow[at(reachedComponent[at(a)])] = made >= 0 ? made : -2;
    return made;
  }

  // Grows Z from the ids [first, last) until it holds every wanted id (or,
  // when full, to the fixed point). True when every wanted id was reached.
  bool grow(const int* first, const int* last, bool full) {
    inZ.clear();
    z.clear();
    missing = want.size();
    ++visit;
    hot.clear();
    cold.clear();
    // Schemas that hold a missing name are visited first.
    ++hotMark;
    for (int b : want)
      for (const int* r = c.schemasOf.begin(at(b)); r != c.schemasOf.end(at(b)); ++r)
        hotOf[at(*r)] = hotMark;
    for (const int* a = first; a != last; ++a) gain(*a);
    for (int a : fromNothing) gain(a);
    while ((full || missing > 0) && (!hot.empty() || !cold.empty())) {
      std::vector<int>& queue = hot.empty() ? cold : hot;
      const int r = queue.back();
      queue.pop_back();
      contributing = r;
      revisit = false;
      contribute(r);
      contributing = -1;
      queued[at(r)] = 0;
      if (revisit) enqueue(r, false);
    }
    return missing == 0;
  }

  // Queues schema r unless it is queued already. The schema being visited
  // stays marked as queued, so that its own gains do not queue it again
  // (they change nothing there); only a known Z joining Z meanwhile can
  // make it worth a second visit.
  void enqueue(int r, bool again) {
    std::uint32_t& q = queued[at(r)];
    if (q == visit) {
      if (again && r == contributing) revisit = true;
      return;
    }
    q = visit;
    (hotOf[at(r)] == hotMark ? hot : cold).push_back(r);
  }

  void enqueueSchemasOf(int a, bool again) {
    for (const int* r = c.schemasOf.begin(at(a)); r != c.schemasOf.end(at(a)); ++r)
      enqueue(*r, again);
  }

  void gain(int a) {
    if (!inZ.add(a)) return;
    z.push_back(a);
    if (needed.has(a)) --missing;
    const size_t component = at(reachedComponent[at(a)]);
    const int row = reachedRow[component];
    if (row < 0 || absorbed[component] == visit) {
      enqueueSchemasOf(a, false);
      return;
    }
    absorb(row);
  }

  // Z reached a name whose Z, K, is known: K lies inside Z and joins it at
  // once. K is closed under every schema, so a schema needs a visit for
  // K's names only when it also holds a name of Z outside K; the schemas
  // of those names are queued again, and those of K's names are not.
  void absorb(int row) {
    const size_t before = z.size();
    for (size_t i = 0; i < before; ++i)
      if (!rows.has(row, z[i])) enqueueSchemasOf(z[i], true);
    rows.forEach(row, [&](int b) {
      absorbed[at(reachedComponent[at(b)])] = visit;  // their Z lies in K
      if (!inZ.add(b)) return;
      z.push_back(b);
      if (needed.has(b)) --missing;
    });
  }

  // Adds closure(Z * R) * R to Z.
  void contribute(int r) {
    const size_t s = at(r);
    const int* first = c.schemas.begin(s);
    const int* last = c.schemas.end(s);
    // Only the names of R on some right side can join Z here: open counts
    // those that are not in Z yet (with names that others add meanwhile it
    // may count too many, never too few).
    w.clear();
    size_t open = 0;
    for (const int* a = first; a != last; ++a)
      if (inZ.has(*a))
        w.push_back(*a);
      else
        open += onRight[at(*a)];
    if (open == 0) return;

    // Lower bounds: the known closures of single names. The first of them
    // is also the base of the closure below; when it holds all of Z * R,
    // it is the closure itself.
    int base = -1;
    for (int b : w) {
      const int row = closureRow[at(closureComponent[at(b)])];
      if (row < 0) continue;
      if (base < 0) {
        base = row;
        if (covered(w, [&](int x) { return rows.has(row, x); })) {
          for (const int* a = first; a != last; ++a)
            if (!inZ.has(*a) && rows.has(row, *a)) gain(*a);
          return;
        }
      }
      for (const int* a = first; a != last; ++a)
        if (!inZ.has(*a) && rows.has(row, *a)) gain(*a), open -= onRight[at(*a)];
      if (open == 0) return;
    }

    // Z * R has grown with the lower bounds; they are all in the base or
    // in the start set. The closure can hold no name of R other than those
    // and the ones on right sides: once it holds all of them, it covers
    // what it can of R.
    w.clear();
    size_t reachable = 0;
    for (const int* a = first; a != last; ++a)
      if (inZ.has(*a))
        w.push_back(*a), ++reachable;
      else
        reachable += onRight[at(*a)];
    inSchema.clear();
    for (const int* a = first; a != last; ++a) inSchema.add(*a);
    const size_t size = c.schemas.length(s);
    size_t reached = w.size();  // names of R in the closure so far
    int restartRow = -1;
    const auto stop = [&](int b) {
      if (inSchema.has(b) && ++reached == reachable) return true;
      if (base >= 0 || restartRow >= 0) return false;
      restartRow = closureRow[at(closureComponent[at(b)])];
      return restartRow >= 0;
    };
    // finished: the closure has run to its end. It may stop earlier, once
    // it covers what it can of R (then closure * R is known whatever else
    // it would reach), but
    // only a finished closure may be kept.
    closing.begin(w.data(), w.data() + w.size(), base >= 0 ? rows.bitsOf(base) : nullptr);
    bool finished = closing.run(stop);
    size_t work = closing.work();
    if (!finished && restartRow >= 0 && reached < reachable) {
      // The closure reached a name whose closure is known: it goes on from
      // there, with that closure as its base.
      base = restartRow;
      for (const int* a = first; a != last; ++a)
        if (rows.has(base, *a) && !closing.has(*a)) ++reached;
      const std::vector<int> sofar = closing.reached();
      closing.begin(sofar.data(), sofar.data() + sofar.size(), rows.bitsOf(base));
      if (reached < reachable) finished = closing.run(stop);
      work += closing.work();
    }
    // A long closure of a single name is worth finishing and keeping.
    if (w.size() == 1 && work > t.keepPerName * size + t.keepFixed) {
      if (!finished) closing.run([](int) { return false; });
      keepClosure(w[0], base);
    }
    for (int b : closing.reached())
      if (inSchema.has(b) && !inZ.has(b)) gain(b);
    if (base >= 0)
      for (const int* a = first; a != last; ++a)
        if (rows.has(base, *a) && !inZ.has(*a)) gain(*a);
  }

  // Keeps the closure of a that closing has completed over the base row
  // (-1: none).
  void keepClosure(int a, int base) {
    int& row = closureRow[at(closureComponent[at(a)])];
    if (row >= 0) return;
    const int made = rows.add();
    row = made;
    if (made < 0) return;
    if (base >= 0) rows.forEach(base, [&](int b) { rows.set(made, b); });
    for (int b : closing.reached()) rows.set(made, b);
  }

  const compiled& c;
  const tuning& t;
  size_t n;
  schemaIndex index;
  closer closing, single;
  // Per component of the two single-name graphs: the row of its closure
  // and of its Z (-1 unknown, -2 out of budget or being grown).
  std::vector<int> closureComponent, reachedComponent, closureRow, reachedRow;
  std::vector<int> groupsHolding;
  std::vector<std::uint32_t> absorbed;  // components whose Z lies in Z
  bitRows rows;
  marks inZ, needed, inSchema;
  std::vector<std::uint32_t> queued, hotOf;
  std::uint32_t visit = 0, hotMark = 0;
  std::vector<int> fromNothing, want, z, w, hot, cold;
  std::vector<std::uint8_t> onRight;  // names on some right side
  size_t missing = 0;
  int contributing = -1;
  bool revisit = false;
};

}  // namespace

bool preserves(const compiled& c, const tuning& settings) {
  return preservation(c, settings).run();
}

bool retain(set<set<std::string>> D, set<dependancy> F) {
  const compiled c = compile(D, F);
  // Only ids are used from here on: letting the strings go lowers the peak.
  D = set<set<std::string>>();
  F = set<dependancy>();
  return preserves(c, tuning{});
}
