// The needed steps are found in one of two ways that give the same steps:
// through the needed names and the names of their steps' schemas, for each
// dependency (deriver_premises.cpp, the only way in a long growth), or
// through rows of bits made once per growth and shared by every dependency
// told from it (tuning::derivationRowWords), where a needed step costs a
// few words instead of a look at every name of its schema.
#include "explain/deriver.h"

#include <algorithm>

#include "base/intrinsics.h"

namespace {

// The page's build leaves the rows out: its inputs are small, and its code
// is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool rowsBuiltIn = false;
#else
constexpr bool rowsBuiltIn = true;
#endif
// Likewise reading a kept derivation without a growth, which gives the
// same steps as the growth that replays it, and deriving later (later.h).
constexpr bool loadsBuiltIn = rowsBuiltIn;
constexpr bool laterBuiltIn = rowsBuiltIn;
// And one grow for the groups that a name serves (deriver::share).
constexpr bool sharesBuiltIn = rowsBuiltIn;

std::uint64_t bit(std::size_t place) { return std::uint64_t{1} << (place % 64); }

// Word w of words, with only its places in [low, high).
std::uint64_t wordIn(const std::vector<std::uint64_t>& words, std::size_t w, std::size_t low,
                     std::size_t high) {
  std::uint64_t word = words[w];
  if (w == low / 64) word &= ~std::uint64_t{0} << (low % 64);
  if ((w + 1) * 64 > high) word &= ~(~std::uint64_t{0} << (high % 64));
  return word;
}

// Calls f(place) for the places in [low, high) of the words, ascending.
template <typename F>
void forEachIn(const std::vector<std::uint64_t>& words, std::size_t low, std::size_t high, F f) {
  for (std::size_t w = low / 64; w * 64 < high; ++w)
    forEachSetBit(wordIn(words, w, low, high), 64 * w, f);
}

}  // namespace

deriver::deriver(const compiled& source, const tuning& settings, outcomes& told)
    : c(source),
      out(told),
      target(&told.packed),
      steps(source, settings),
      rowWordsPerName(settings.derivationRowWordsPerName),
      rowWordsBudget(settings.derivationRowWords),
      premiseSteps(settings.derivationPremiseSteps),
#ifndef __EMSCRIPTEN__
      sharedGroups(settings.derivationSharedGroups),
      leftSchemasMost(settings.derivationLeftSchemas),
#endif
      stepOf(at(source.names), 0),
      placeOf(at(source.names), 0),
      marked(at(source.names)),
      inLeft(at(source.names)) {
}

void deriver::derive(const int* first, const int* last, const int* firstKept, const int* lastKept,
                     int from, growth& z, const singleNameCaches& caches, std::size_t limit) {
  if (from == noId || from != grownFrom) grow(first, last, firstKept, lastKept, from, z, caches);
  // The rows pay once a second dependency is told from the growth.
  if (rowsBuiltIn && !rowsMade && !withPremises &&
      (lastKept - firstKept > 1 || toldFromGrowth > 0)) {
    rowsMade = true;
    makeRows();
  }
  toldFromGrowth += static_cast<std::size_t>(lastKept - firstKept);
  // The names of the left side are in Z from the start, whatever step
  // of Z({from}) took them.
  saved.clear();
  leftPlaces.clear();
  closures = &caches;
  inLeft.clear();
  leftFirst = first, leftLast = last;
  markLeftSchemas(true);
  for (const int* a = first; a != last; ++a) {
    if (rowsBuiltIn && withRows && stepOfName(*a) > 0) leftPlaces.push_back(placeOf[at(*a)]);
    saved.push_back(stepOf[at(*a)]);
    inLeft.add(*a);
    stepOf[at(*a)] = growths << 32;
  }
  // The kept dependencies lie anywhere among all: their right sides are
  // fetched a few ahead, the start of each list before the list.
  constexpr std::ptrdiff_t ahead = 4;
  for (const int* kept = firstKept; kept != lastKept; ++kept) {
    if (lastKept - kept > 2 * ahead) prefetchForRead(&c.rights.start[at(kept[2 * ahead])]);
    if (lastKept - kept > ahead) {
      prefetchForRead(c.rights.begin(at(kept[ahead])));
      prefetchForWrite(out.detail.place(at(kept[ahead])));
    }
    if (laterBuiltIn && kept != firstKept && target->size() >= limit) break;
    tell(at(*kept));
  }
  for (std::size_t i = 0; i < saved.size(); ++i) stepOf[at(first[i])] = saved[i];
  markLeftSchemas(false);
}

void deriver::grow(const int* first, const int* last, const int* firstKept, const int* lastKept,
                   int from, growth& z, const singleNameCaches& caches) {
  grownFrom = noId;
  std::vector<int> want;
  marked.clear();
  for (const int* d = firstKept; d != lastKept; ++d)
    for (const int* b = c.rights.begin(at(*d)); b != c.rights.end(at(*d)); ++b)
      if (marked.add(*b)) want.push_back(*b);
  // A growth may end in a kept derivation, for one dependency or more:
  // replaying it whole, for the rows of bits that they would share, costs
  // more than finding their steps through the names that each asks.
  constexpr bool ends = true;
  const derivations::ending* shared = nullptr;
  if (sharesBuiltIn && shares(from)) {
    // Z({from}) would not be kept: grown only until it holds want, which
    // may end in a kept derivation, and grown again for the next, unless
    // one grow serves the groups shared.
    shared = sharedEnd(from, firstKept, lastKept, z);
    if (shared == nullptr) steps.grow(z, &from, &from + 1, want, false, ends);
    order = &z.z();
#ifndef __EMSCRIPTEN__
    // A group that ends where the one before it ended has its growth: the
    // steps of its names, and those that Z held in their schemas, stay.
    if (shared != nullptr && lastShared != nullptr && shared == lastShared + 1 &&
        shared->steps == lastShared->steps && shared->size == lastShared->size &&
        shared->in == lastShared->in) {
      lastShared = shared;
      withRows = rowsMade = false;
      toldFromGrowth = 0;
      return;
    }
#endif
  } else if (from != noId) {
    // Z({from}) whole: its kept derivation read as it is, without a
    // growth (the steps that a growth would replay), or grown and kept.
    if (loadsBuiltIn && steps.load(from)) {
      order = &steps.loaded();
    } else {
      steps.grow(z, &from, &from + 1, {}, true);
      steps.keep(from, z);
      order = &z.z();
    }
    grownFrom = from;
  } else {
    // The derivations of single names that several left sides share are
    // grown once and replayed, while there is room to keep them; a left
    // side of one name is its own.
    for (const int* a = first; a != last && steps.roomLeft(); ++a) {
      if (steps.has(*a) || (last - first > 1 && !caches.worthSharing(*a))) continue;
      steps.grow(z, a, a + 1, {}, true);
      steps.keep(*a, z);
    }
    steps.grow(z, first, last, want, false, ends);
    order = &z.z();
  }
#ifndef __EMSCRIPTEN__
  lastShared = shared;
#endif
  ++growths;
  const std::vector<derivations::step>& s = steps.steps();
#ifdef __EMSCRIPTEN__
  orderEnd = order->size();
#else
  stepCount = shared != nullptr ? shared->steps : s.size();
  orderEnd = shared != nullptr ? shared->size : order->size();
#endif
  if constexpr (derivations::tablesBuiltIn) {
    if (shared != nullptr)
      block = shared->in == noId ? nullptr : steps.keptTable(shared->in);
    else
      block = order == &z.z() ? steps.ended() : nullptr;
    blockFirst = stepTotal(s);
    if (block != nullptr) {
      // The start holds the names that the kept derivation may hold.
      if (shared == nullptr) orderEnd = steps.endedAt();
      for (std::size_t i = 0; i < (stepTotal(s) == 0 ? orderEnd : s[0].first); ++i)
        stepOf[at((*order)[i])] = growths << 32;
    }
  }
  for (std::size_t k = 0; k < stepTotal(s); ++k)
    for (std::size_t i = s[k].first; i < endOf(k); ++i)
      stepOf[at((*order)[i])] = growths << 32 | (k + 1);
  withRows = rowsMade = false;
  toldFromGrowth = 0;
  withPremises = stepTotal(s) + (block != nullptr ? block->schemas.size() : 0) >= premiseSteps;
  heldNames.clear();
}

std::size_t deriver::endOf(std::size_t k) const {
  const std::vector<derivations::step>& s = steps.steps();
  return k + 1 < stepTotal(s) ? s[k + 1].first : orderEnd;
}

// The rows of this growth, when they fit.
void deriver::makeRows() {
  const std::vector<derivations::step>& s = steps.steps();
  withRows = false;
  if (!rowsBuiltIn || stepTotal(s) == 0 || block != nullptr) return;
  const std::size_t base = s[0].first, places = orderEnd - base;
  rowWords = (places + 63) / 64;
  const std::size_t words = stepTotal(s) * rowWords;
  if (words > rowWordsBudget || words / places > rowWordsPerName) return;
  withRows = true;
  for (std::size_t i = base; i < orderEnd; ++i)
    placeOf[at((*order)[i])] = static_cast<std::uint32_t>(i - base);
  rows.assign(words, 0);
  for (std::size_t k = 0; k < stepTotal(s); ++k) {
    std::uint64_t* row = rows.data() + k * rowWords;
    const std::size_t r = at(s[k].schema);
    for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
      if (const std::size_t j = stepOfName(*a); j > 0 && j <= k) {
        const std::size_t p = placeOf[at(*a)];
        row[p / 64] |= bit(p);
      }
  }
}

// The steps that dependency d needs, into its outcome.
void deriver::tell(std::size_t d) {
  if (rowsBuiltIn && withRows) {
    std::size_t needed = 0;
    for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
      needed = std::max(needed, stepOfName(*b));
    markThroughRows(d, needed);
  } else {
    markThroughNames(d);
  }
  put(d);
}

// needs holds the places of the needed names. The needed steps are met
// from the last down, each through the highest needed place below the
// first of the one before: a needed step k adds its row, all of whose
// places lie before the step's first.
void deriver::markThroughRows(std::size_t d, std::size_t needed) {
  const std::vector<derivations::step>& s = steps.steps();
  ordered.clear();
  segments.clear();
  if (needed == 0) return;
  const std::size_t base = s[0].first;
  needs.assign((endOf(needed - 1) - base + 63) / 64, 0);
  for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
    if (stepOfName(*b) > 0) needs[placeOf[at(*b)] / 64] |= bit(placeOf[at(*b)]);
  for (std::size_t below = 64 * needs.size(); below > 0;) {
    std::size_t w = (below - 1) / 64;
    std::uint64_t word = wordIn(needs, w, 64 * w, below);
    while (word == 0 && w > 0) word = needs[--w];
    if (word == 0) break;
    const std::size_t p = 64 * w + static_cast<std::size_t>(highestSetBit(word));
    const std::size_t k = stepOfName((*order)[base + p]) - 1;
    below = s[k].first - base;
    const std::uint64_t* row = rows.data() + k * rowWords;
    for (std::size_t v = 0; v < (below + 63) / 64; ++v) needs[v] |= row[v];
    for (const std::uint32_t q : leftPlaces)
      if (q / 64 < needs.size()) needs[q / 64] &= ~bit(q);
  }
  forEachIn(needs, 0, 64 * needs.size(), [&](std::size_t p) {
    const int b = (*order)[base + p];
    const std::uint32_t k = static_cast<std::uint32_t>(stepOfName(b) - 1);
    if (segments.empty() || segments.back().step != k) segments.push_back({k, 0});
    ordered.push_back(b);
    segments.back().end = static_cast<std::uint32_t>(ordered.size());
  });
}

// The needed steps in their order, each with its needed names, ascending,
// as their places in the sorted names of the step's schema: a step's names
// all lie in its schema, and their places are never larger than their ids
// nor further apart, so they take fewer bytes. Each place is put as twice
// its distance from the one before, plus one on the step's last.
void deriver::put(std::size_t d) {
  packedIds& packed = *target;
  out.kinds[d] = entryKind;
  out.detail.set(d, packed.size());
  if (laterBuiltIn && entryMark != noMark) packed.put(entryMark);
  packed.put(segments.size());
  std::uint32_t begin = 0;
  for (const segment& g : segments) {
    int* first = ordered.data() + begin;
    int* last = ordered.data() + g.end;
    if (last - first > 1) std::sort(first, last);
    const std::size_t r = at(schemaOfStep(g.step));
    packed.put(r);
    const int* inSchema = c.schemas.begin(r);
    std::size_t before = 0;
    for (int* b = first; b != last; ++b) {
      inSchema = std::lower_bound(inSchema, c.schemas.end(r), *b);
      const std::size_t place = static_cast<std::size_t>(inSchema - c.schemas.begin(r));
      packed.put(2 * (place - before) + (b + 1 == last ? 1 : 0));
      before = place;
    }
    begin = g.end;
  }
}
