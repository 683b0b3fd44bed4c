// The dependency-preservation test on a compiled form of its input.
//
// For a left side X, the names that the projections of F onto the schemas
// determine from X form the smallest Z with X in Z and, for every schema R,
// closure(Z * R) * R in Z. That Z depends only on X, so it is grown once per
// distinct left side and every right side of that left side is checked
// against it. Names are interned to dense ids; each closure is the linear
// counter-and-queue closure under the whole of F.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis.h"

namespace {

using ids = std::vector<int>;

// A membership mark over ids that is cleared in constant time.
class marks {
 public:
  explicit marks(std::size_t n) : stamp(n, 0) {}
  void clear() { ++current; }
  // Makes room for ids below n.
  void reserve(std::size_t n) {
    if (stamp.size() < n) stamp.resize(std::max(n, 2 * stamp.size()), 0);
  }
  bool has(int id) const { return stamp[static_cast<std::size_t>(id)] == current; }
  // True when id was not marked before.
  bool add(int id) {
    std::uint32_t& s = stamp[static_cast<std::size_t>(id)];
    if (s == current) return false;
    s = current;
    return true;
  }

 private:
  std::vector<std::uint32_t> stamp;
  std::uint32_t current = 1;
};

struct compiled {
  std::unordered_map<std::string_view, int> idOf;
  std::vector<ids> schemas;       // distinct ids of each schema
  std::vector<ids> schemasOf;     // for each id, the schemas that hold it
  std::vector<ids> lefts, rights; // distinct ids of each dependency's sides
  std::vector<ids> waitingOn;     // for each id, the dependencies whose left side holds it

  int intern(std::string_view name) {
    const auto [it, fresh] = idOf.emplace(name, static_cast<int>(idOf.size()));
    (void)fresh;
    return it->second;
  }
  ids internAll(const set<std::string>& names, marks& seen) {
    ids out;
    seen.clear();
    for (const std::string& name : names) {
      const int id = intern(name);
      seen.reserve(idOf.size());
      if (seen.add(id)) out.push_back(id);
    }
    return out;
  }
};

// Closure of a start set under the compiled dependencies, linear in the
// part of F that it touches.
class closer {
 public:
  explicit closer(const compiled& source)
      : c(source), missing(source.lefts.size(), 0), epoch(source.lefts.size(), 0),
        inside(source.schemasOf.size()) {
    for (std::size_t d = 0; d < c.lefts.size(); ++d)
      if (c.lefts[d].empty()) unconditional.push_back(static_cast<int>(d));
  }

  // The closure of start, as a list of distinct ids (valid until the next
  // call); start must hold distinct ids.
  const ids& close(const ids& start) {
    ++round;
    inside.clear();
    result.clear();
    for (int a : start)
      if (inside.add(a)) result.push_back(a);
    for (int d : unconditional) apply(d);
    for (std::size_t next = 0; next < result.size(); ++next) {
      for (int d : c.waitingOn[static_cast<std::size_t>(result[next])]) {
        const std::size_t k = static_cast<std::size_t>(d);
        if (epoch[k] != round) {
          epoch[k] = round;
          missing[k] = static_cast<int>(c.lefts[k].size());
        }
        if (--missing[k] == 0) apply(d);
      }
    }
    return result;
  }

 private:
  void apply(int d) {
    for (int b : c.rights[static_cast<std::size_t>(d)])
      if (inside.add(b)) result.push_back(b);
  }

  const compiled& c;
  std::vector<int> missing;
  std::vector<std::uint32_t> epoch;
  std::uint32_t round = 0;
  marks inside;
  ids unconditional;
  ids result;
};

compiled compile(const set<set<std::string>>& D, const set<dependancy>& F) {
  compiled c;
  marks seen(0);
  for (const set<std::string>& schema : D) c.schemas.push_back(c.internAll(schema, seen));
  for (const dependancy& d : F) {
    c.lefts.push_back(c.internAll(d.left(), seen));
    c.rights.push_back(c.internAll(d.right(), seen));
  }
  const std::size_t n = c.idOf.size();
  c.schemasOf.assign(n, {});
  c.waitingOn.assign(n, {});
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    for (int a : c.schemas[r]) c.schemasOf[static_cast<std::size_t>(a)].push_back(static_cast<int>(r));
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    for (int a : c.lefts[d]) c.waitingOn[static_cast<std::size_t>(a)].push_back(static_cast<int>(d));
  return c;
}

}  // namespace

bool retain(set<set<std::string>> D, set<dependancy> F) {
  const compiled c = compile(D, F);
  const std::size_t n = c.idOf.size();
  closer closure(c);

  // Group the dependencies by left side; the needed names of a group are
  // the union of its right sides.
  std::vector<ids> sortedLefts(c.lefts);
  for (ids& left : sortedLefts) std::sort(left.begin(), left.end());
  std::vector<int> order(c.lefts.size());
  for (std::size_t d = 0; d < order.size(); ++d) order[d] = static_cast<int>(d);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return sortedLefts[static_cast<std::size_t>(a)] < sortedLefts[static_cast<std::size_t>(b)];
  });

  marks inZ(n), inSchema(n), needed(n);
  std::vector<char> queued(c.schemas.size(), 0);
  ids worklist, W;
  // A schema that shares no name with Z contributes only what follows from
  // nothing; that lies inside every closure, so it joins every Z at once.
  ids fromNothing;
  for (int a : closure.close({}))
    if (!c.schemasOf[static_cast<std::size_t>(a)].empty()) fromNothing.push_back(a);
  for (std::size_t g = 0; g < order.size();) {
    std::size_t end = g + 1;
    const ids& X = sortedLefts[static_cast<std::size_t>(order[g])];
    while (end < order.size() && sortedLefts[static_cast<std::size_t>(order[end])] == X) ++end;

    inZ.clear();
    needed.clear();
    std::size_t missingCount = 0;
    for (std::size_t k = g; k < end; ++k)
      for (int b : c.rights[static_cast<std::size_t>(order[k])])
        if (needed.add(b)) ++missingCount;

    // Adds a name to Z and queues every schema that holds it.
    const auto gain = [&](int a) {
      if (!inZ.add(a)) return;
      if (needed.has(a)) --missingCount;
      for (int r : c.schemasOf[static_cast<std::size_t>(a)])
        if (!queued[static_cast<std::size_t>(r)]) {
          queued[static_cast<std::size_t>(r)] = 1;
          worklist.push_back(r);
        }
    };
    for (int a : X) gain(a);
    for (int a : fromNothing) gain(a);

    while (missingCount > 0 && !worklist.empty()) {
      const int r = worklist.back();
      worklist.pop_back();
      queued[static_cast<std::size_t>(r)] = 0;
      const ids& R = c.schemas[static_cast<std::size_t>(r)];
      W.clear();
      inSchema.clear();
      for (int a : R) {
        inSchema.add(a);
        if (inZ.has(a)) W.push_back(a);
      }
      for (int a : closure.close(W))
        if (inSchema.has(a)) gain(a);
    }
    if (missingCount > 0) return false;
    for (int r : worklist) queued[static_cast<std::size_t>(r)] = 0;
    worklist.clear();
    g = end;
  }
  return true;
}
