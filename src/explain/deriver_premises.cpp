// The needed names of a derivation (deriver.h), from the right side down
// the steps. In a short growth a needed name asks every name of its step's
// schema that Z held before the step. In a long one it asks the least it
// can: one name whose kept closure holds it, or where there is none, the
// left side of one dependency onto it, both inside its step's schema and in
// Z before the step; where neither asks fewer, every name, as in a short
// growth. A name is looked for first since it costs a look at a row, a
// dependency a walk through its left side, and a dependency only where
// every name would add two or more. What it asks adds the fewest names not
// needed yet, then has the earliest last step among those it adds (which
// keeps the chains of steps short), then was found first.
#include <algorithm>

#include "explain/deriver.h"

namespace {

// True when every id of the sorted [first, last) lies in the sorted [in, end).
bool within(const int* first, const int* last, const int* in, const int* end) {
  for (; first != last; ++first) {
    in = std::lower_bound(in, end, *first);
    if (in == end || *in != *first) return false;
  }
  return true;
}

}  // namespace

// The needed names wait in a heap by their step, the latest first: what
// a name asks for joined Z in an earlier step, so a step's names are all
// known when the first of them leaves the heap. No work goes to the steps
// that are not needed, however many the growth has.
// The names of step k's schema that Z held before it outside the start,
// by the steps of the growth: the left side's names say 0 while its
// dependencies are told, and their steps are read from saved. Made once
// per step and growth, however many dependencies are told from it.
std::pair<const int*, const int*> deriver::makeHeld(std::size_t k) {
  if (heldStamp.size() <= k) {
    heldStamp.resize(k + 1, ~std::uint64_t{0});
    heldStart.resize(k + 1), heldEnd.resize(k + 1);
  }
  if (heldStamp[k] != growths) {
    heldStamp[k] = growths;
    heldStart[k] = static_cast<std::uint32_t>(heldNames.size());
    const std::size_t r = at(schemaOfStep(k));
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a) {
      std::size_t j = stepOfName(*a);
      if (j == 0 && inLeft.has(*a))
        j = stepOfEntry(
            saved[static_cast<std::size_t>(std::find(leftFirst, leftLast, *a) - leftFirst)], *a);
      if (j > 0 && j <= k) heldNames.push_back(*a);
    }
    heldEnd[k] = static_cast<std::uint32_t>(heldNames.size());
  }
  return {heldNames.data() + heldStart[k], heldNames.data() + heldEnd[k]};
}

void deriver::markThroughNames(std::size_t d) {
  marked.clear();
  waiting.clear();
  // b is needed: names of the left side are in Z from the start.
  const auto mark = [&](int b) {
    const std::size_t k = stepOfName(b);
    if (k == 0 || !marked.add(b)) return;
    waiting.push_back(static_cast<std::uint64_t>(k - 1) << 32 | at(b));
    std::push_heap(waiting.begin(), waiting.end());
  };
  // What asking for a costs: nothing when it is needed already (or in the
  // left side), else one needed name more, and its step.
  const auto cost = [&](int a) -> std::uint64_t {
    const std::size_t j = stepOfName(a);
    return j == 0 || marked.has(a) ? 0 : std::uint64_t{1} << 32 | j;
  };
  for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b) mark(*b);
  const bitRows& kept = closures->rows();
  picked.clear();
  std::size_t everyIn = static_cast<std::size_t>(-1);  // a step whose names are all asked
  while (!waiting.empty()) {
    std::pop_heap(waiting.begin(), waiting.end());
    const std::size_t k = static_cast<std::size_t>(waiting.back() >> 32);
    const int b = static_cast<int>(waiting.back() & 0xFFFFFFFFu);
    waiting.pop_back();
    picked.push_back(b);
    if (k == everyIn) continue;
    const std::pair<const int*, const int*> held = heldBefore(k);
    if (!withPremises) {
      everyIn = k;
      for (const int* a = held.first; a != held.second; ++a) mark(*a);
      continue;
    }
    // What asking every name that Z held in R costs, and the cheapest
    // name whose kept closure holds b: of the left side inside R first,
    // which adds nothing, then of those held.
    std::size_t every = 0;
    for (const int* a = held.first; a != held.second; ++a) every += cost(*a) >> 32;
    if (every == 0) continue;
    const std::size_t r = at(schemaOfStep(k));
    const int* const inR = c.schemas.begin(r);
    const int* const endR = c.schemas.end(r);
    int byName = noId;
    std::uint64_t least = ~std::uint64_t{0};
    const auto ask = [&](int a) {
      const int row = closures->closureOf(a);
      return row >= 0 && kept.has(row, b);
    };
    if (mayHoldLeft(static_cast<int>(r)))
      for (const int* a = leftFirst; a != leftLast && least > 0; ++a)
        if (std::binary_search(inR, endR, *a) && ask(*a)) least = 0, byName = *a;
    for (const int* a = held.first; a != held.second && least > 0; ++a)
      if (const std::uint64_t n = cost(*a); n < least && ask(*a)) least = n, byName = *a;
    if (byName != noId && (least == 0 || (least >> 32) < every)) {
      mark(byName);
      continue;
    }
    // A dependency is looked for only where every name held would add
    // two or more.
    int byDependency = noId;
    if (every > 1) {
      if (!byRightMade) byRight = invert(c.rights, c.names), byRightMade = true;
      least = static_cast<std::uint64_t>(every) << 32;
      for (const int* e = byRight.begin(at(b)); e != byRight.end(at(b)) && least > 0; ++e) {
        const int* const x = c.lefts.begin(at(*e));
        const int* const xEnd = c.lefts.end(at(*e));
        if (!within(x, xEnd, inR, endR)) continue;
        std::uint64_t adds = 0, last = 0;
        bool inZ = true;
        for (const int* a = x; a != xEnd && inZ; ++a) {
          inZ = before(*a, k);
          const std::uint64_t n = cost(*a);
          adds += n >> 32, last = std::max(last, n & 0xFFFFFFFFu);
        }
        if (inZ && (adds << 32 | last) < least) least = adds << 32 | last, byDependency = *e;
      }
    }
    if (byDependency != noId) {
      const std::size_t e = at(byDependency);
      for (const int* a = c.lefts.begin(e); a != c.lefts.end(e); ++a) mark(*a);
      continue;
    }
    everyIn = k;
    for (const int* a = held.first; a != held.second; ++a) mark(*a);
  }
  // picked holds the needed names from the latest step down.
  ordered.assign(picked.rbegin(), picked.rend());
  segments.clear();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const std::uint32_t k = static_cast<std::uint32_t>(stepOfName(ordered[i]) - 1);
    if (segments.empty() || segments.back().step != k) segments.push_back({k, 0});
    segments.back().end = static_cast<std::uint32_t>(i + 1);
  }
}
