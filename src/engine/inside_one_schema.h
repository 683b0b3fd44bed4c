// The first step of the preservation test: a dependency that is trivial,
// or whose names all lie in one schema, is derived by that schema alone
// and passes at once.
#ifndef FDPRESERVE_INSIDE_ONE_SCHEMA_H
#define FDPRESERVE_INSIDE_ONE_SCHEMA_H

#include <vector>

#include "engine/schema_index.h"
#include "engine/tuning.h"
#include "text/compiled.h"

// Whether notTrivial should look at the schemas near the last one that
// held a dependency (tuning::tryRecentSchemas): only where the schema
// index would not use its bit masks, which answer as fast, and where those
// schemas hold enough of a sample of the first dependencies
// (tuning::nearbySample).
bool looksNearby(const compiled& c, const tuning& settings);

// The dependencies that are not trivial, in their order; when near is
// true, also without those that a schema near the last one that held a
// dependency holds: that schema itself, or one of the next few after it
// that hold the dependency's first name (after a run of misses, asked of
// some dependencies only: tuning::nearbyMissesInARow).
std::vector<int> notTrivial(const compiled& c, bool near, const tuning& settings);

// The dependencies of ds, in their order, that no schema holds.
std::vector<int> notInOneSchema(const compiled& c, const schemaIndex& index,
                                const std::vector<int>& ds);

// notInOneSchema(c, index, notTrivial(c, false, settings)), in one walk.
std::vector<int> neitherTrivialNorInOneSchema(const compiled& c, const schemaIndex& index);

#endif  // FDPRESERVE_INSIDE_ONE_SCHEMA_H
