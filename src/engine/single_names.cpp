#include "engine/single_names.h"

#include <algorithm>
#include <limits>

#include "base/components.h"
#include "base/hash.h"
#include "base/intrinsics.h"
#include "base/probe.h"

namespace {

struct singleNameGraphs {
  idLists closure, reached;
};

// The edges a -> b of the one-name dependencies a -> ...b..., in the order
// of the dependencies: every one, and those whose two names lie in one
// schema. Counted first and then filled in place, where a list per name
// cost an allocation per name.
singleNameGraphs singleNameEdges(const compiled& c, const schemaIndex& index,
                                 const std::vector<int>* notHeld) {
  const std::size_t n = static_cast<std::size_t>(c.names);
  idListsBuilder closure(n), reached(n);
  std::vector<bool> inSchema;  // per edge, in order
  std::size_t unheld = 0;      // the first of notHeld not below d
  for (std::size_t d = 0; d < c.lefts.size(); ++d) {
    if (c.lefts.length(d) != 1) continue;
    const int a = *c.lefts.begin(d);
    bool held = false;
    if (notHeld != nullptr) {
      while (unheld < notHeld->size() && at((*notHeld)[unheld]) < d) ++unheld;
      held = unheld == notHeld->size() || at((*notHeld)[unheld]) != d;
    }
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b) {
      if (*b == a) continue;
      closure.count(a);
      const int pair[2] = {std::min(a, *b), std::max(a, *b)};
      inSchema.push_back(held || index.holdsAll(pair, pair + 2));
      if (inSchema.back()) reached.count(a);
    }
  }
  closure.place();
  reached.place();
  std::size_t edge = 0;
  for (std::size_t d = 0; d < c.lefts.size(); ++d) {
    if (c.lefts.length(d) != 1) continue;
    const int a = *c.lefts.begin(d);
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b) {
      if (*b == a) continue;
      closure.fill(a, *b);
      if (inSchema[edge++]) reached.fill(a, *b);
    }
  }
  return {closure.take(), reached.take()};
}

// The page's build walks the reached graph for its components in every
// case: its inputs are small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool componentsShared = false;
#else
constexpr bool componentsShared = true;
#endif

// True when the closure graph's components, numbered as closure numbers
// them, are those of the reached graph too. Its edges are some of the
// closure graph's: with all of them it is the same graph, and where the
// closure graph has no cycle (a component per name) neither has the
// reached graph, and each of its edges still leads to a lower number.
bool sameComponents(const singleNameGraphs& graphs, const std::vector<int>& closure) {
  if (graphs.reached.items.size() == graphs.closure.items.size()) return true;
  return closure.empty() ||
         *std::max_element(closure.begin(), closure.end()) == static_cast<int>(closure.size()) - 1;
}

void saturatingIncrement(std::uint16_t& count) {
  if (count != std::numeric_limits<std::uint16_t>::max()) ++count;
}

// The words that kept sets may take for this input.
std::size_t rowWords(const compiled& c, const tuning& t) {
  const std::size_t ids = c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
  return t.rowWordsBudget + t.rowWordsPerId * ids;
}

}  // namespace

singleNameCaches::singleNameCaches(const compiled& c, const schemaIndex& index,
                                   const tuning& settings, const std::vector<int>* notHeld)
    : t(settings),
      kept(c.names, rowWords(c, settings)),
      words((static_cast<std::size_t>(c.names) + 63) / 64) {
  singleNameGraphs graphs = singleNameEdges(c, index, notHeld);
  closureComponent = stronglyConnected(graphs.closure);
  const std::size_t n = static_cast<std::size_t>(c.names);
  if (!componentsShared || !sameComponents(graphs, closureComponent))
    reachedComponent = stronglyConnected(graphs.reached);
  // Shared rather than copied where they are the same: a copy takes 4
  // bytes a name.
  componentOfReached = reachedComponent.empty() ? closureComponent.data() : reachedComponent.data();
  closureRow = rowNumbers(n);
  reachedRow = rowNumbers(n);
  holders.assign(n, 0);
  aroundRow = rowNumbers(n);
  reachedBy.assign(n, 0);
  reached = std::move(graphs.reached);
  explored.assign(n, 0);
}

void singleNameCaches::keepClosure(int a, int base, const std::vector<int>& more) {
  const std::size_t component = at(closureComponent[at(a)]);
  if (closureRow[component] != noId) return;
  const int row = kept.add();
  closureRow.set(component, row);
  if (row < 0) return;
  std::size_t size = 0;
  const auto add = [&](int b) {
    if (!kept.has(row, b)) kept.set(row, b), ++size;
  };
  if (base >= 0) kept.forEach(base, add);
  for (int b : more) add(b);
  if (rowSize.size() <= at(row)) rowSize.resize(at(row) + 1, 0);
  rowSize[at(row)] = size;
  kept.forEach(row, [&](int b) {
    const int around = aroundRow[at(b)];
    if (around < 0 || rowSize[at(around)] > size) aroundRow.set(at(b), row);
  });
}

int singleNameCaches::keepReached(int a, const std::uint64_t* z, std::size_t size, bool joinable) {
  int row = joinable ? joinableRow : noId;
  if (row == noId) row = rowOfWords(z, size);
  if (joinable && row >= 0) joinableRow = row;
  reachedRow.set(at(componentOfReached[at(a)]), row);
  return row;
}

// The row of a Z kept before that equals z, else a new one (noRowLeft when
// there is no room).
int singleNameCaches::rowOfWords(const std::uint64_t* z, std::size_t size) {
  // Four lanes, so that the words are hashed without one long chain of
  // multiplications.
  std::uint64_t lane[4] = {1, 2, 3, 4};
  for (std::size_t k = 0; k < words; ++k)
    lane[k % 4] = (lane[k % 4] + z[k]) * 0x9e3779b97f4a7c15ULL;
  const std::uint64_t h = mixIn(mixIn(mixIn(mix(lane[0]), lane[1]), lane[2]), lane[3]);
  const std::size_t mask = reachedByHash.size() - 1;
  hashedRow& slot = reachedByHash[probe(h, mask, [&](std::size_t k) {
    return reachedByHash[k].row == noId || reachedByHash[k].hash == h;
  })];
  int row = noRowLeft;
  if (slot.row != noId && std::equal(z, z + words, kept.bitsOf(slot.row))) {
    row = slot.row;
  } else {
    row = kept.add();
    if (row >= 0) {
      kept.setWords(row, z);
      if (rowSize.size() <= at(row)) rowSize.resize(at(row) + 1, 0);
      rowSize[at(row)] = size;
      // A different set of the same hash keeps the slot of the first.
      if (slot.row == noId) {
        slot = {h, row};
        if (2 * ++hashedRows > reachedByHash.size())
          doubleTable(
              reachedByHash, [](const hashedRow& r) { return r.row == noId; },
              [](const hashedRow& r) { return r.hash; });
      }
    }
  }
  return row;
}

void singleNameCaches::countHolders(const idLists& lefts, const int* first, const int* last) {
  // The last left side that counted each component.
  std::vector<int> countedBy(holders.size(), noId);
  const int* componentOf = componentOfReached;
  // The left side before, [before, beforeEnd); none at first (an empty
  // left side, which counts nothing, is as good as none).
  const int* before = nullptr;
  const int* beforeEnd = nullptr;
  for (const int* d = first; d != last; ++d) {
    const int* x = lefts.begin(at(*d));
    const int* xEnd = lefts.end(at(*d));
    // Left sides are short: compared here, without a call.
    if (xEnd - x == beforeEnd - before) {
      const int* y = before;
      for (const int* a = x; a != xEnd && *a == *y; ++a) ++y;
      if (y == beforeEnd) continue;
    }
    before = x, beforeEnd = xEnd;
    for (const int* a = x; a != xEnd; ++a) {
      const std::size_t k = at(componentOf[at(*a)]);
      if (countedBy[k] != *d) countedBy[k] = *d, saturatingIncrement(holders[k]);
    }
    // A growth from a one-name left side enters the components that its
    // edges lead to; those that reach further are counted.
    if (xEnd - x != 1) continue;
    const int a = *x;
    for (const int* b = reached.begin(at(a)); b != reached.end(at(a)); ++b) {
      const std::size_t component = at(componentOfReached[at(*b)]);
      if (component != at(componentOfReached[at(a)]) && reached.length(at(*b)) > 0)
        saturatingIncrement(reachedBy[component]);
    }
  }
}

bool singleNameCaches::worthSharing(int a) const {
  const std::size_t component = at(componentOfReached[at(a)]);
  return reachedRow[component] != noId || holders[component] >= t.shareWhenHeldBy ||
         reachedBy[component] >= t.shareWhenReachedBy;
}
