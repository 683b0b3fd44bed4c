// Derivations for the explanation: a growth of Z recorded as steps, which
// schema's visit added which names, so that every name of Z outside the
// start set joins it in a step and the names of each step lie in
// closure(Z * R) * R for its schema R and Z as the steps before it left it.
// Derivations of single names can be kept and are replayed where a later
// growth reaches their name.
#ifndef FDPRESERVE_DERIVATIONS_H
#define FDPRESERVE_DERIVATIONS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ids.h"
#include "engine/growth.h"
#include "engine/tuning.h"
#include "explain/outcomes.h"
#include "text/compiled.h"

class derivations : private growth::recorder {
 public:
  // The page's build replays every kept derivation and keeps none as a
  // table: its inputs are small, and its code is kept small.
#ifdef __EMSCRIPTEN__
  static constexpr bool tablesBuiltIn = false;
#else
  static constexpr bool tablesBuiltIn = true;
#endif
  derivations(const compiled& c, const tuning& settings);

  // A visit that added names to Z: z()[first] up to the next step's first
  // (or the end of z()) joined Z through schema.
  struct step {
    int schema;
    std::size_t first;
  };
  // z.grow from the distinct ids [first, last), as a derivation: the
  // known Z of single names is not used, and what follows from nothing
  // joins through the visits. True when Z holds every id of want.
  // With ends, a grow that is not full and reaches a name a whose kept
  // derivation holds, with Z, every id of want ends there: Z then holds
  // want, and the steps of a's derivation, each with the names that Z did
  // not hold, follow those of steps() (ended() below).
  bool grow(growth& z, const int* first, const int* last, const std::vector<int>& want, bool full,
            bool ends = false);
  // The steps of the last grow, in order, up to where it ended.
  const std::vector<step>& steps() const { return visits; }

  // A kept derivation read as a table: for each id, 1 + the step of a's
  // derivation in which it joined Z({a}), or 0, and each step's schema.
  struct block {
    int name = noId;
    std::vector<std::uint16_t> stepOf;
    std::vector<std::uint16_t> schemas;
    std::uint64_t used = 0;  // when it was last read
  };
  // The kept derivation in which the last grow ended, or nullptr; z()
  // up to endedAt() is then what steps() left, and the rest of want.
#ifdef __EMSCRIPTEN__
  const block* ended() const { return nullptr; }
  std::size_t endedAt() const { return 0; }
#else
  const block* ended() const { return endedIn; }
  std::size_t endedAt() const { return endedAtSize; }
#endif

  // Where a grow of Z({from}) for one want, that ends, ended: after how
  // many steps, with how many names of z(), and in the kept derivation of
  // which name (noId: none, it held want or ran out).
  struct ending {
    std::size_t steps = 0, size = 0;
    int in = noId;
    // False where the grow that told this end would have kept a closure
    // before it: then this want's own grow may differ, and so may every
    // grow after it.
    bool exact = true;
  };
  // One grow of Z({from}) for every want of wants: a grow for one want
  // is the start of it, since a visit does not depend on what is wanted,
  // so each want's end is told as grow(z, &from, &from + 1, want, false,
  // true) would end, and steps() and z() hold them all. The page's build
  // has none: it ends no grow in a kept derivation.
#ifdef __EMSCRIPTEN__
  void growEach(growth&, int, const std::vector<std::vector<int> >&, std::vector<ending>&) {}
  const block* keptTable(int) { return nullptr; }
#else
  void growEach(growth& z, int from, const std::vector<std::vector<int> >& wants,
                std::vector<ending>& ends);
  // a's kept derivation as a table, as the grows that end in it read it.
  const block* keptTable(int a) { return blockOf(a); }
#endif

  // Keeps the steps of the last grow, which must have grown Z({a}) to its
  // end, as a's derivation, unless a has one or the budget of kept
  // derivations (that of the kept rows, counted in ids, and at most
  // tuning::keptDerivationIds) is spent, or was once. When a
  // later grow reaches a, it replays them at once instead of growing
  // through a's schemas again: a step through R that was valid from a
  // smaller Z stays valid from a larger one.
  void keep(int a, const growth& z);
  // False once a derivation was not kept for want of room.
  bool roomLeft() const { return !spent; }
  bool has(int a) const { return derivationOf[at(a)] != noId || isTable(a); }
  // When a's derivation is kept: makes steps() those of a grow from {a}
  // to its end, and loaded() its Z in order, at once, and returns true.
  bool load(int a);
  const std::vector<int>& loaded() const { return loadedZ; }

 private:
  void begin() override;
  bool takes(int a) override;
  void joined(int schema, std::size_t first, growth& z) override;
  void replay(int a, growth& z);
  bool endsIn(int a, growth& z);
  bool endIn(int a, growth& z);
  const block* blockOf(int a);
  bool keepAsTable(int a, const std::vector<int>& inOrder);
  template <typename Each>
  void eachTableStep(int a, Each each);

  std::vector<step> visits;
  std::vector<int> loadedZ;  // Z of the last load
  // Gained in the visit being made, with a derivation to replay once the
  // visit's step is recorded: no step holds a name of the start set, and
  // the steps of a visit stay together.
  std::vector<int> pending;
  stampSet inK;  // scratch of replay: the names of the replayed Z
  // Kept derivations: for each id, where its steps start in
  // derivationSteps, or noId. A kept derivation is the number of its
  // steps, then for each step its schema, the number of its ids and its
  // ids, in the order they joined Z. The budget counts ids, as the entries of a step
  // (schema, count, ids) and an end of each derivation.
  std::vector<int> derivationOf;
  packedIds derivationSteps;
  std::size_t derivationsKept = 0;
  std::size_t derivationBudget = 0;
  bool spent = false;
#ifdef __EMSCRIPTEN__
  static bool isTable(int) { return false; }
  void beginTables(const compiled&, const tuning&) {}
  void growTables(const std::vector<int>&, bool) {}
#else
  bool isTable(int a) const { return tableOf[at(a)] != noId; }
  void beginTables(const compiled& c, const tuning& settings);
  void growTables(const std::vector<int>& want, bool ends) {
    wanted = ends && maxBlocks > 0 && !want.empty() ? &want : nullptr;
    endedIn = nullptr;
  }
  // Kept derivations that take no more room as a table than packed are
  // kept as one: tableOf[a] is its index in tables, or noId. Those packed
  // are read into at most maxBlocks tables, the least recently read
  // replaced, unless they have maxTableSteps steps or more. With more
  // schemas than a table tells (tablesFit false), there is none.
  std::vector<int> tableOf;
  std::vector<std::unique_ptr<block> > tables;
  static constexpr std::size_t maxTableSteps = 0xFFFF;
  bool tablesFit = false;
  double tablePercent = 0;             // tuning::derivationTablePercent
  std::vector<std::size_t> stepStart;  // scratch of eachTableStep
  std::vector<int> stepIds;
  std::vector<std::unique_ptr<block> > blocks;
  std::size_t maxBlocks = 0;
  std::uint64_t reads = 0;
  const std::vector<int>* wanted = nullptr;  // the want of a grow that ends, while it runs
  const block* endedIn = nullptr;
  std::size_t endedAtSize = 0;
  // Of growEach, while it runs: the wants, their ends, which are still
  // open (eachOpen) and all their ids once.
  const std::vector<std::vector<int> >* eachWants = nullptr;
  std::vector<ending>* eachEnds = nullptr;
  std::vector<std::size_t> eachOpen;
  std::vector<int> eachWant;
  bool endEach(int a, growth& z);
  void endHeld(growth& z);
  bool endAll(growth& z);
#endif
};

#endif  // FDPRESERVE_DERIVATIONS_H
