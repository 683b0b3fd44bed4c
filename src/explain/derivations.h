// Derivations for the explanation: a growth of Z recorded as steps, which
// schema's visit added which names, so that every name of Z outside the
// start set joins it in a step and the names of each step lie in
// closure(Z * R) * R for its schema R and Z as the steps before it left it.
// Derivations of single names can be kept and are replayed where a later
// growth reaches their name.
#ifndef FDPRESERVE_DERIVATIONS_H
#define FDPRESERVE_DERIVATIONS_H

#include <cstddef>
#include <vector>

#include "base/ids.h"
#include "engine/growth.h"
#include "engine/tuning.h"
#include "explain/outcomes.h"
#include "text/compiled.h"

class derivations : private growth::recorder {
 public:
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
  bool grow(growth& z, const int* first, const int* last, const std::vector<int>& want, bool full);
  // The steps of the last grow, in order.
  const std::vector<step>& steps() const { return visits; }

  // Keeps the steps of the last grow, which must have grown Z({a}) to its
  // end, as a's derivation, unless a has one or the budget of kept
  // derivations (that of the kept rows, counted in ids, and at most
  // tuning::keptDerivationIds) is spent. When a
  // later grow reaches a, it replays them at once instead of growing
  // through a's schemas again: a step through R that was valid from a
  // smaller Z stays valid from a larger one.
  void keep(int a, const growth& z);
  // False once a derivation was not kept for want of room.
  bool roomLeft() const { return !spent; }
  bool has(int a) const { return derivationOf[at(a)] != noId; }
  // When a's derivation is kept: makes steps() those of a grow from {a}
  // to its end, and loaded() its Z in order, at once, and returns true.
  bool load(int a);
  const std::vector<int>& loaded() const { return loadedZ; }

 private:
  void begin() override;
  bool takes(int a) override;
  void joined(int schema, std::size_t first, growth& z) override;
  void replay(int a, growth& z);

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
};

#endif  // FDPRESERVE_DERIVATIONS_H
