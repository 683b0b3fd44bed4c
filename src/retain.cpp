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
//  3. starts Z from lower bounds that are computed once and shared: for a
//     single name a, Z({a}) (which lies inside Z(X) for every X holding a),
//     and for closures the closure of a single name, shared by all names
//     that determine each other.
// Schemas are revisited only when Z gains a name inside them, those that
// hold a missing right-side name first. A closure stops as soon as it
// covers its schema, unless it has run long: then it is finished and kept
// when it is the closure of a single name.
// The verdict does not depend on the order in which dependencies are
// examined, so the cheap ones go first.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis.h"
#include "closer.h"
#include "compiled.h"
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
  explicit bitRows(int names) : words((static_cast<size_t>(names) + 63) / 64) {}
  // A new empty row, or -1 when the budget is spent.
  int add() {
    if ((rows + 1) * words > budgetWords) return -1;
    bits.resize((++rows) * words, 0);
    return static_cast<int>(rows - 1);
  }
  void set(int row, int id) {
    bits[at(row) * words + at(id) / 64] |= std::uint64_t{1} << (at(id) % 64);
  }
  bool has(int row, int id) const {
    return (bits[at(row) * words + at(id) / 64] >> (at(id) % 64)) & 1;
  }

 private:
  static constexpr size_t budgetWords = size_t{1} << 20;  // 8 MiB
  size_t words;
  size_t rows = 0;
  std::vector<std::uint64_t> bits;
};

// Components of the graph a -> b for every dependency {a} -> ...b...: the
// names in one component determine each other and share one closure.
std::vector<int> singleNameComponents(const compiled& c) {
  const size_t n = static_cast<size_t>(c.names);
  idLists edges;
  {
    std::vector<std::vector<int>> out(n);
    for (size_t d = 0; d < c.lefts.size(); ++d)
      if (c.lefts.length(d) == 1)
        out[at(*c.lefts.begin(d))].insert(out[at(*c.lefts.begin(d))].end(),
                                         c.rights.begin(d), c.rights.end(d));
    for (const auto& list : out) {
      edges.items.insert(edges.items.end(), list.begin(), list.end());
      edges.close();
    }
  }
  // Tarjan's algorithm without recursion.
  std::vector<int> component(n, -1), index(n, -1), low(n, 0), stack;
  std::vector<std::pair<int, size_t>> calls;
  int counter = 0, components = 0;
  for (size_t root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    calls.push_back({static_cast<int>(root), 0});
    while (!calls.empty()) {
      auto& [v, edge] = calls.back();
      const size_t u = at(v);
      if (edge == 0 && index[u] < 0) {
        index[u] = low[u] = counter++;
        stack.push_back(v);
      }
      if (edge < edges.length(u)) {
        const int w = edges.begin(u)[edge++];
        if (index[at(w)] < 0) {
          calls.push_back({w, 0});
        } else if (component[at(w)] < 0) {
          low[u] = std::min(low[u], index[at(w)]);
        }
        continue;
      }
      if (low[u] == index[u]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          component[at(w)] = components;
        } while (w != v);
        ++components;
      }
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) {
        const size_t parent = at(calls.back().first);
        low[parent] = std::min(low[parent], low[at(done)]);
      }
    }
  }
  return component;
}

class preservation {
 public:
  explicit preservation(const compiled& source)
      : c(source),
        n(static_cast<size_t>(source.names)),
        index(source),
        closing(source),
        single(source),
        component(singleNameComponents(source)),
        closureRow(n, -1),
        reachedRow(n, -1),
        groupsHolding(n, 0),
        rows(source.names),
        inZ(n),
        needed(n),
        inSchema(n),
        queued(source.schemas.size(), 0),
        hotOf(source.schemas.size(), 0) {
    // What follows from nothing lies inside every closure: it joins every Z
    // through any schema, whether Z shares a name with that schema or not.
    single.begin(nullptr, nullptr);
    single.run([](int) { return false; });
    for (int a : single.reached())
      if (c.schemasOf.length(at(a)) > 0) fromNothing.push_back(a);
  }

  bool run() {
    // 1. Trivial dependencies and those inside one schema.
    std::vector<int> rest;
    std::vector<int> both;
    for (size_t d = 0; d < c.lefts.size(); ++d) {
      if (std::includes(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d)))
        continue;
      both.clear();
      std::set_union(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d),
                     std::back_inserter(both));
      if (!index.holdsAll(both.data(), both.data() + both.size()))
        rest.push_back(static_cast<int>(d));
    }

    // 2. The others, grouped by left side in order of first appearance.
    std::stable_sort(rest.begin(), rest.end(), [&](int a, int b) {
      return std::lexicographical_compare(c.lefts.begin(at(a)), c.lefts.end(at(a)),
                                          c.lefts.begin(at(b)), c.lefts.end(at(b)));
    });
    const auto sameLeft = [&](int a, int b) {
      return std::equal(c.lefts.begin(at(a)), c.lefts.end(at(a)), c.lefts.begin(at(b)),
                        c.lefts.end(at(b)));
    };
    // Z({a}) pays only for a name on several of these left sides.
    for (size_t k = 0; k < rest.size(); ++k)
      if (k == 0 || !sameLeft(rest[k - 1], rest[k]))
        for (const int* a = c.lefts.begin(at(rest[k])); a != c.lefts.end(at(rest[k])); ++a)
          ++groupsHolding[at(*a)];
    for (size_t g = 0; g < rest.size();) {
      size_t end = g + 1;
      const size_t x = at(rest[g]);
      while (end < rest.size() && sameLeft(rest[g], rest[end])) ++end;
      needed.clear();
      want.clear();
      for (size_t k = g; k < end; ++k) {
        const size_t d = at(rest[k]);
        for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
          if (needed.add(*b)) want.push_back(*b);
      }
      if (!reaches(c.lefts.begin(x), c.lefts.end(x))) return false;
      g = end;
    }
    return true;
  }

 private:
  // True when Z of the left side [first, last) holds every id of want.
  bool reaches(const int* first, const int* last) {
    if (last - first == 1) {
      const int row = reachedOf(*first);
      if (row >= 0) return covered(want, [&](int b) { return rows.has(row, b); });
      return grow(first, last, false);  // the budget is spent; grow directly
    }
    // Lower bounds from the single names, the most shared first.
    std::vector<int> open = want;
    std::vector<int> names(first, last);
    std::stable_sort(names.begin(), names.end(), [&](int a, int b) {
      return groupsHolding[at(a)] > groupsHolding[at(b)];
    });
    for (int a : names) {
      if (open.empty()) break;
      if (reachedRow[at(a)] == -1 && groupsHolding[at(a)] < 2) continue;
      const int row = reachedOf(a);
      if (row < 0) continue;
      open.erase(std::remove_if(open.begin(), open.end(),
                                [&](int b) { return rows.has(row, b); }),
                 open.end());
    }
    if (open.empty()) return true;
    return grow(first, last, false);
  }

  template <typename Has>
  static bool covered(const std::vector<int>& ids, Has has) {
    for (int b : ids)
      if (!has(b)) return false;
    return true;
  }

  // Z({a}), computed once; the row index, or -1 when out of budget.
  int reachedOf(int a) {
    int& row = reachedRow[at(a)];
    if (row != -1) return row;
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
    row = made >= 0 ? made : -2;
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
        queuedHot(*r) = hotMark;
    for (const int* a = first; a != last; ++a) gain(*a);
    for (int a : fromNothing) gain(a);
    while ((full || missing > 0) && (!hot.empty() || !cold.empty())) {
      std::vector<int>& queue = hot.empty() ? cold : hot;
      const int r = queue.back();
      queue.pop_back();
      contribute(r);
      queued[at(r)] = 0;
    }
    return missing == 0;
  }

  std::uint32_t& queuedHot(int r) { return hotOf[at(r)]; }

  void gain(int a) {
    if (!inZ.add(a)) return;
    z.push_back(a);
    if (needed.has(a)) --missing;
    for (const int* r = c.schemasOf.begin(at(a)); r != c.schemasOf.end(at(a)); ++r) {
      std::uint32_t& q = queued[at(*r)];
      if (q == visit) continue;
      q = visit;
      (queuedHot(*r) == hotMark ? hot : cold).push_back(*r);
    }
  }

  // Adds closure(Z * R) * R to Z. R stays marked as queued meanwhile, so
  // that its own gains do not queue it again: they change nothing there.
  void contribute(int r) {
    const size_t s = at(r);
    const int* first = c.schemas.begin(s);
    const int* last = c.schemas.end(s);
    w.clear();
    for (const int* a = first; a != last; ++a)
      if (inZ.has(*a)) w.push_back(*a);
    size_t open = c.schemas.length(s) - w.size();
    if (open == 0) return;

    // Lower bounds: the known closures of single names.
    for (int b : w) {
      const int row = closureRow[at(component[at(b)])];
      if (row < 0) continue;
      for (const int* a = first; a != last; ++a)
        if (!inZ.has(*a) && rows.has(row, *a)) gain(*a), --open;
      if (open == 0) return;
    }
    if (w.size() == 1 && closureRow[at(component[at(w[0])])] >= 0) return;  // exact

    inSchema.clear();
    for (const int* a = first; a != last; ++a) inSchema.add(*a);
    size_t reached = w.size();
    const size_t size = c.schemas.length(s);
    closing.begin(w.data(), w.data() + w.size());
    const bool complete =
        closing.run([&](int b) { return inSchema.has(b) && ++reached == size; });
    // A long closure of a single name is worth finishing and keeping.
    if (w.size() == 1 && closing.work() > 4 * size + 64) {
      if (!complete) closing.run([](int) { return false; });
      keepClosure(w[0], closing);
    }
    for (int b : closing.reached())
      if (inSchema.has(b) && !inZ.has(b)) gain(b);
  }

  void keepClosure(int a, const closer& done) {
    int& row = closureRow[at(component[at(a)])];
    if (row >= 0) return;
    row = rows.add();
    if (row < 0) return;
    for (int b : done.reached()) rows.set(row, b);
  }

  const compiled& c;
  size_t n;
  schemaIndex index;
  closer closing, single;
  std::vector<int> component, closureRow, reachedRow, groupsHolding;
  bitRows rows;
  marks inZ, needed, inSchema;
  std::vector<std::uint32_t> queued, hotOf;
  std::uint32_t visit = 0, hotMark = 0;
  std::vector<int> fromNothing, want, z, w, hot, cold;
  size_t missing = 0;
};

}  // namespace

bool retain(set<set<std::string>> D, set<dependancy> F) {
  const compiled c = compile(D, F);
  return preservation(c).run();
}
