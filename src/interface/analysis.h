// Dependency analysis: attribute closure and the dependency-preservation
// test. Both take their arguments by value and change nothing else.
#ifndef FDPRESERVE_ANALYSIS_H
#define FDPRESERVE_ANALYSIS_H

#include <string>

#include "interface/dependancy.h"
#include "interface/set.h"

// The closure of X under F: X together with every name that the
// dependencies of F derive from it.
// Order of the result, as a pass-by-pass computation would leave it (each
// pass applies, in F's order, every dependency not yet applied whose left
// side lies inside the closure as it stood when the pass began):
//  - if no dependency applies, an exact copy of X, repeats included;
//  - otherwise X's distinct names in X's order, then the added names by
//    pass, within a pass by the order of F, within a right side in its
//    order, each once.
// A dependency with an empty left side applies in the first pass.
set<std::string> strangulated(set<dependancy> F, set<std::string> X);

// True when the decomposition D preserves F: every dependency X->Y of F
// follows from the projections of F onto the schemas of D. The projections
// are never built; the test grows, from X, the set of names that the schemas
// determine through closures under F and checks that Y lies inside it.
bool retain(set<set<std::string>> D, set<dependancy> F);

#endif  // FDPRESERVE_ANALYSIS_H
