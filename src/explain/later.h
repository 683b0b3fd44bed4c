// The derivations of --explain=all that are made as the text reaches
// them (kind later in outcomes.h), so that the text never holds every
// derivation at once. A second decision, the same as the first, gives
// back the growth and the caches that deriving needs, and the text is
// written while they stand. At a later line its group is derived: that
// line's derivation, and those of the group's lines after it while they
// take fewer than tuning::explainHeldBytes; each is dropped once written,
// and a line that was not held derives its group again.
#ifndef FDPRESERVE_LATER_H
#define FDPRESERVE_LATER_H

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/tuning.h"
#include "explain/outcomes.h"
#include "text/compiled.h"

class laterDerivations {
 public:
  // Where the derivation of dependency d (kind later or held) starts in
  // packed(), made now unless it is held.
  virtual std::size_t derive(std::size_t d) = 0;
  // The derivation of d, made by derive, is written: it is dropped, and d
  // is later again.
  virtual void written(std::size_t d) = 0;
  virtual const packedIds& packed() const = 0;

 protected:
  ~laterDerivations() = default;
};

// Decides c again as decideOutcomes(c, ..., true, settings, told) did and
// calls write, which may ask for the derivations of the later
// dependencies of told.
void deriveLater(const compiled& c, const firstsOfEquals& firstDependency, const tuning& settings,
                 outcomes& told, const std::function<void(laterDerivations&)>& write);

#endif  // FDPRESERVE_LATER_H
