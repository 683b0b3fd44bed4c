// The growth of Z for one left side X: the smallest Z with X in Z and
// closure(Z * R) * R in Z for every schema R, where closures are taken
// under all of F. A dependency X -> Y follows from the projections of F
// onto the schemas exactly when Y lies inside Z.
//
// Z grows from X and from what follows from nothing (which joins Z through
// any schema). A schema is visited again only when Z gains a name inside
// it; the queue of schemas is a stack. A visit adds closure(Z * R) * R,
// using the kept closures of single names as lower bounds and bases, and
// as upper bounds of what the closure can reach; it stops the closure once
// it holds every name of R that it can still reach (Z * R and the names of
// R on some right side, inside the upper bound). When Z reaches a name
// whose Z is kept, that Z joins whole. A closure of one name that has run
// long is finished and handed to the caches. A wide schema visited again
// keeps its closure in a closer of its own for the rest of the growth, and
// each later visit resumes it from the names that Z gained since.
//
// The same growth can be recorded as a derivation, for explaining a
// verdict: growStepwise lists which schema's visit added which names, and
// kept derivations of single names are replayed where Z reaches them.
//
// Every call stands alone: what it takes is in its arguments, and the
// members are scratch space cleared at its start, so calls need no saving
// and restoring around each other. The caches and the kept derivations are
// shared between calls.
#ifndef FDPRESERVE_GROWTH_H
#define FDPRESERVE_GROWTH_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ids.h"
#include "engine/closer.h"
#include "engine/single_names.h"
#include "engine/tuning.h"
#include "text/compiled.h"

class growth {
 public:
  // waiting: invert(source.lefts, source.names), for the closures; it must
  // outlive the growth.
  growth(const compiled& source, const idLists& waiting, const tuning& settings,
         singleNameCaches& caches);
  // Not copyable: it refers to the caches it feeds.
  growth(const growth&) = delete;
  growth& operator=(const growth&) = delete;

  // Grows Z from the distinct ids [first, last) until it holds every id of
  // want or, when full, to the end. True when Z holds every id of want.
  // A full growth gives Z itself; a growth that is not full may stop with
  // a part of Z, which need not hold want when a kept Z that holds it
  // joins (z() is then only a part of Z).
  bool grow(const int* first, const int* last, const std::vector<int>& want, bool full);
  // The ids of Z as the last grow left it, in order of arrival.
  const std::vector<int>& z() const { return inOrder; }
  // The same ids as words of bits: bit i % 64 of word i / 64 is id i.
  const std::uint64_t* zWords() const { return zBits.data(); }

  // A visit that added names to Z: z()[first] up to the next step's first
  // (or the end of z()) joined Z through schema.
  struct step {
    int schema;
    std::size_t first;
  };
  // The same growth as grow, as a derivation: the known Z of single names
  // is not used, and what follows from nothing joins through the visits,
  // so that every name of Z outside [first, last) joins it in a step, and
  // the names of each step lie in closure(Z * R) * R for its schema R and
  // Z as the steps before it left it. Slower than grow; for explaining.
  bool growStepwise(const int* first, const int* last, const std::vector<int>& want, bool full);
  // The steps of the last growStepwise, in order.
  const std::vector<step>& steps() const { return visits; }

  // Keeps the steps of the last growStepwise, which must have grown Z({a})
  // to its end, as a's derivation, unless a has one or the budget of kept
  // derivations (that of the kept rows, counted in ids) is spent. When a
  // later growStepwise starts from a set that holds a, it replays them at
  // once instead of growing through a's schemas again: a step through R
  // that was valid from a smaller Z stays valid from a larger one.
  void keepDerivation(int a);
  bool hasDerivation(int a) const { return derivationOf[at(a)] != noId; }

 private:
  bool run(const int* first, const int* last, const std::vector<int>& want, bool full);
  void enqueue(int r, bool again);
  void enqueueSchemasOf(int a, bool again);
  void gain(int a);
  void absorb(int row);
  void replay(int a);
  void contribute(int r);
  // A visit of a schema whose closure is kept (see tuning::residentWidth).
  struct resident;
  void startResident(int r);
  void resume(resident& k);

  const compiled& c;
  const idLists& waitingOn;
  const tuning& t;
  singleNameCaches& caches;
  closer closing;
  std::vector<int> fromNothing;       // ids that follow from nothing and lie in a schema
  std::size_t schemaNames = 0;        // ids that lie in a schema
  std::vector<std::uint8_t> onRight;  // ids on some right side
  // The names of each schema on some right side, then the others, each
  // ascending, within the schema's bounds in c.schemas.start; rightsIn: how
  // many are on some right side.
  std::vector<int> roles;
  std::vector<std::uint32_t> rightsIn;

  // Scratch space of one call to grow.
  // Z as bits, so that a kept Z joins it a word at a time; inOrder lists
  // the same names, and clearing goes through it.
  std::vector<std::uint64_t> zBits;
  bool inZ(int a) const { return (zBits[at(a) / 64] >> (at(a) % 64)) & 1; }
  bool addToZ(int a) {
    std::uint64_t& word = zBits[at(a) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at(a) % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  stampSet needed, inSchema;
  stampSet queued;   // schemas queued, or being visited
  stampSet startIn;  // schemas that hold a start id on no right side
  std::vector<int> inOrder, w, open, queue;
  std::vector<int> pending;                   // gained in this visit, with a derivation to replay
  std::size_t missing = 0;                    // wanted ids not in Z yet
  const std::vector<int>* wanting = nullptr;  // want of this call
  bool growingFull = false;                   // full of this call
  int contributing = noId;                    // the schema being visited
  bool revisit = false;                       // it must be visited once more
  bool stepwise = false;                      // growing as a derivation
  std::vector<step> visits;
  // Schemas that keep their closure: residentOf[schema] is the index in
  // residents, or noId; the first `residing` closers are in use.
  struct resident {
    resident(const compiled& source, const idLists& waiting, const tuning& settings)
        : closing(source, waiting, settings), members(static_cast<std::size_t>(source.names)) {}
    closer closing;
    stampSet members;  // the names of the schema
    int schema = noId;
    std::size_t fed = 0;    // ids of inOrder handed to the closure
    std::size_t taken = 0;  // ids of closing.reached() looked at
    std::size_t open = 0;   // names of the schema on some right side not in Z
  };
  stampSet visited;  // schemas visited in this growth
  std::vector<int> residentOf;
  std::vector<std::unique_ptr<resident>> residents;
  std::size_t residing = 0;
  // Kept derivations: for each id, the first entry of its steps in
  // derivationSteps, or noId. A kept derivation is a run of entries
  // schema, count, then count ids, ended by noId.
  std::vector<int> derivationOf;
  std::vector<int> derivationSteps;
  std::size_t derivationBudget = 0;
};

#endif  // FDPRESERVE_GROWTH_H
