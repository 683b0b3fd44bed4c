// Loading the decomposition and the dependency set from the input text.
//
// A line that contains "->" is a dependency; a line that contains "," and
// no "->" is a schema; any other line is skipped. A line whose value equals
// one already loaded (the same names in the same order, after trimming)
// adds nothing. Both results keep the order of first appearance.
#ifndef FDPRESERVE_LOADERS_H
#define FDPRESERVE_LOADERS_H

#include <string>
#include <string_view>

#include "interface/dependancy.h"
#include "interface/set.h"

// One attribute set per distinct schema line of text.
set<set<std::string>> CreateDecomposition(std::string_view text);

// One dependancy per distinct dependency line of text.
set<dependancy> CreateDepset(std::string_view text);

#endif  // FDPRESERVE_LOADERS_H
