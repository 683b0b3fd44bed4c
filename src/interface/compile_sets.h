// The compiled form of a decomposition and a dependency set of the string
// interface, for callers and tests that hold them as sets.
#ifndef FDPRESERVE_COMPILE_SETS_H
#define FDPRESERVE_COMPILE_SETS_H

#include <string>

#include "interface/dependancy.h"
#include "interface/set.h"
#include "text/compiled.h"

// The compiled form of D and F; it owns all its data. Ids follow the order
// in which the names first appear in D, then in F.
compiled compile(const set<set<std::string>>& D, const set<dependancy>& F);

#endif  // FDPRESERVE_COMPILE_SETS_H
