// The steps by which Z of a left side reaches the right side of each of
// its kept dependencies, for --explain=all. Z is grown once, as a
// derivation, towards all their right sides, or Z({from}) is, when from
// names one of the left side that reaches them all; each dependency then
// takes only what it needs of it. Walking the steps backwards from the
// last one that adds a name of Y: a step is needed when it adds a name
// that is needed, and then every name that Z held in its schema before it
// is needed too (the closure may have used any of them). A needed step
// lists only its needed names outside the left side: on replay, Z * R
// then holds all that it held in the whole growth, so each listed name
// still lies in closure(Z * R) * R. In a long growth
// (tuning::derivationPremiseSteps) a needed name asks less where it can:
// only the left side of one dependency onto it, or one name whose kept
// closure holds it, when these lie in its step's schema and in Z before
// the step; the replay's Z * R then holds them, and so the name is in
// closure(Z * R).
#ifndef FDPRESERVE_DERIVER_H
#define FDPRESERVE_DERIVER_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "engine/tuning.h"
#include "explain/derivations.h"
#include "explain/outcomes.h"
#include "text/compiled.h"

class deriver {
 public:
  deriver(const compiled& source, const tuning& settings, outcomes& told);

  // The derivations of the kept dependencies [firstKept, lastKept) of the
  // left side [first, last), into their outcomes; from is a name of the
  // left side whose Z holds all their right sides, or noId. Past the
  // first, only while the store holds fewer than limit bytes: the others
  // are left as they were.
  void derive(const int* first, const int* last, const int* firstKept, const int* lastKept,
              int from, growth& z, const singleNameCaches& caches,
              std::size_t limit = static_cast<std::size_t>(-1));
  // The groups of kept dependencies ([first, last) each) that are derived
  // next, in this order, each from Z({from}): where Z({from}) is not kept,
  // one grow serves them all (derivations::growEach), with the same steps.
  // Whether share pays for groups served by from: its Z is not kept, and
  // will not be. Never in the page's build, which keeps every Z it can.
#ifdef __EMSCRIPTEN__
  void share(int, std::vector<std::pair<const int*, const int*> >) {}
  static constexpr bool shares(int) { return false; }
#else
  void share(int from, std::vector<std::pair<const int*, const int*> > groups) {
    shareFrom = from, shareGroups = std::move(groups), shareNext = 0;
  }
  bool shares(int from) const { return from != noId && !steps.roomLeft() && !steps.has(from); }
#endif
  // Forgets the growth it derives from (the kept derivations stay), for
  // a growth of another decision.
  void forget() {
    grownFrom = noId;
#ifndef __EMSCRIPTEN__
    shareFrom = noId;
#endif
  }
  // From now on each derivation goes to store, after the number mark,
  // and its dependency's kind becomes kind (at first: told's packed, no
  // mark, derived).
  void into(packedIds& store, std::size_t mark, outcomes::kind kind) {
    target = &store, entryMark = mark, entryKind = kind;
  }

 private:
  void grow(const int* first, const int* last, const int* firstKept, const int* lastKept, int from,
            growth& z, const singleNameCaches& caches);
#ifdef __EMSCRIPTEN__
  const derivations::ending* sharedEnd(int, const int*, const int*, growth&) { return nullptr; }
#else
  const derivations::ending* sharedEnd(int from, const int* firstKept, const int* lastKept,
                                       growth& z);
#endif
  void makeRows();
  std::size_t endOf(std::size_t k) const;
  std::size_t stepOfName(int b) const { return stepOfEntry(stepOf[at(b)], b); }
  std::size_t stepOfEntry(std::uint64_t entry, int b) const {
    if (entry >> 32 == growths) return static_cast<std::uint32_t>(entry);
    if (!derivations::tablesBuiltIn || block == nullptr) return 0;
    const std::uint16_t j = block->stepOf[at(b)];
    return j == 0 ? 0 : blockFirst + j;
  }
  int schemaOfStep(std::size_t k) const {
    if (!derivations::tablesBuiltIn || k < blockFirst) return steps.steps()[k].schema;
    return block->schemas[k - blockFirst];
  }
  void tell(std::size_t d);
  void markThroughRows(std::size_t d, std::size_t needed);
  void markThroughNames(std::size_t d);
  // Read inline once made, but in the page's build, whose code is kept small.
  std::pair<const int*, const int*> heldBefore(std::size_t k) {
#ifndef __EMSCRIPTEN__
    if (k < heldStamp.size() && heldStamp[k] == growths)
      return {heldNames.data() + heldStart[k], heldNames.data() + heldEnd[k]};
#endif
    return makeHeld(k);
  }
  std::pair<const int*, const int*> makeHeld(std::size_t k);
  bool before(int a, std::size_t k) const {
    const std::size_t j = stepOfName(a);
    return j > 0 ? j <= k : inLeft.has(a);
  }
  void put(std::size_t d);
  static constexpr std::size_t noMark = static_cast<std::size_t>(-1);

  const compiled& c;
  outcomes& out;
  packedIds* target;
  std::size_t entryMark = noMark;
  outcomes::kind entryKind = outcomes::derived;
  derivations steps;
  std::size_t rowWordsPerName, rowWordsBudget;
  std::size_t premiseSteps;
#ifndef __EMSCRIPTEN__
  std::size_t sharedGroups;     // tuning::derivationSharedGroups
  std::size_t leftSchemasMost;  // tuning::derivationLeftSchemas
#endif
  // stepOf[b]: the number of the growth, then 1 + the step in which b
  // joined Z, in the low 32 bits (0 for the start); an entry of an
  // earlier growth counts as 0, as the names outside Z do, unless the
  // growth ended in a kept derivation (block), whose steps follow the
  // first blockFirst and tell the step of every name without an entry.
  // The left side's entries say 0 while its dependencies are told (saved
  // keeps them).
  std::vector<std::uint64_t> stepOf, saved;
  std::uint64_t growths = 0;
  const derivations::block* block = nullptr;
  std::size_t blockFirst = 0;
  const std::vector<int>* order = nullptr;  // Z of the growth in order
  std::size_t orderEnd = 0;                 // where its steps' names end
  int grownFrom = noId;                     // the growth is Z of this name, whole
  // The steps of the growth in steps.steps(): all in the page's build.
  using stepList = std::vector<derivations::step>;
#ifdef __EMSCRIPTEN__
  static std::size_t stepTotal(const stepList& s) { return s.size(); }
#else
  std::size_t stepCount = 0;
  std::size_t stepTotal(const stepList&) const { return stepCount; }
#endif
  // Of share (none in the page's build): the groups, the next of them,
  // their wants and ends, and the growth that grew them.
#ifndef __EMSCRIPTEN__
  int shareFrom = noId;
  const derivations::ending* lastShared = nullptr;  // of the last growth, when shared
  std::vector<std::pair<const int*, const int*> > shareGroups;
  std::size_t shareNext = 0;
  std::vector<std::vector<int> > shareWants;
  std::vector<derivations::ending> shareEnds;
  const growth* sharedIn = nullptr;
#endif
  // With rows: the place of each name of a step in Z, counted from the
  // first step's first name, and for each step k a row of words over
  // those places with the names of its schema that joined Z in a step
  // before k. needs: the places of the needed names, and leftPlaces those
  // of the left side that joined Z in a step.
  bool withRows = false;
  bool rowsMade = false;           // for this growth, whether they fit or not
  std::size_t toldFromGrowth = 0;  // dependencies told from this growth
  std::size_t rowWords = 0;
  std::vector<std::uint32_t> placeOf;
  std::vector<std::uint64_t> rows, needs;
  std::vector<std::uint32_t> leftPlaces;
  // Without rows: the needed names, each once, in picked.
  stampSet marked;
  std::vector<int> picked;
  // The needed names of the steps, step by step, and for each needed step
  // where its names end among them.
  struct segment {
    std::uint32_t step, end;
  };
  std::vector<int> ordered;
  std::vector<segment> segments;
  // With premises (withPremises, for this growth): the dependencies by the
  // names of their right sides (made at the first need), the left side
  // being told, the kept closures, and the needed names not asked yet.
  bool withPremises = false;
  idLists byRight;
  bool byRightMade = false;
  stampSet inLeft;
  const int *leftFirst = nullptr, *leftLast = nullptr;
  // For each step k, once asked in this growth (heldStamp[k] == growths):
  // heldNames[heldStart[k], heldEnd[k]) are the names of its schema that Z
  // held before it, outside the start.
  std::vector<std::uint64_t> heldStamp;
  std::vector<std::uint32_t> heldStart, heldEnd;
  std::vector<int> heldNames;
  const singleNameCaches* closures = nullptr;
  // A bit for each schema that holds a name of the left side, while its
  // dependencies are told with premises: a needed name's step whose
  // schema holds none asks no name of the left side. Not in the page's
  // build, which looks for each.
#ifdef __EMSCRIPTEN__
  void markLeftSchemas(bool) {}
  static constexpr bool mayHoldLeft(int) { return true; }
#else
  std::vector<std::uint64_t> leftSchemas;
  bool leftSchemasMarked = false;
  // Sets the bits of the left side's schemas (set, with premises, where
  // they are at most leftSchemasMost), or clears those set. A bit left
  // set (a throw between) only costs a look.
  void markLeftSchemas(bool set) {
    if (set ? !withPremises : !leftSchemasMarked) return;
    if (set) {
      std::size_t n = 0;
      for (const int* a = leftFirst; a != leftLast; ++a) n += c.schemasOf.length(at(*a));
      if (n > leftSchemasMost) {
        everyLeftSchema = true;
        return;
      }
      everyLeftSchema = false;
    }
    if (leftSchemas.size() < c.schemas.size() / 64 + 1)
      leftSchemas.assign(c.schemas.size() / 64 + 1, 0);
    leftSchemasMarked = set;
    for (const int* a = leftFirst; a != leftLast; ++a)
      for (const int* r = c.schemasOf.begin(at(*a)); r != c.schemasOf.end(at(*a)); ++r) {
        const std::uint64_t bit = std::uint64_t{1} << (at(*r) % 64);
        leftSchemas[at(*r) / 64] =
            set ? leftSchemas[at(*r) / 64] | bit : leftSchemas[at(*r) / 64] & ~bit;
      }
  }
  bool everyLeftSchema = false;  // the bits are not set: every schema may hold one
  bool mayHoldLeft(int r) const {
    return everyLeftSchema || ((leftSchemas[at(r) / 64] >> (at(r) % 64)) & 1);
  }
#endif
  std::vector<std::uint64_t> waiting;  // (step << 32 | name), a heap
};

#endif  // FDPRESERVE_DERIVER_H
