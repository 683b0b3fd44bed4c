// The preservation test on the compiled form of its input, under given
// settings. retain() is this with the default settings; the tests run it
// under settings that force each of the analysis's paths.
#ifndef FDPRESERVE_PRESERVATION_H
#define FDPRESERVE_PRESERVATION_H

#include "engine/tuning.h"
#include "text/compiled.h"

// True when the decomposition compiled into c preserves its dependencies.
bool preserves(const compiled& c, const tuning& settings);

#endif  // FDPRESERVE_PRESERVATION_H
