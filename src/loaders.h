// Loading the decomposition and the dependency set from the input's lines.
//
// A line that contains "->" is a dependency; a line that contains "," and
// no "->" is a schema; any other line is skipped. A line whose value equals
// one already loaded (the same names in the same order, after trimming)
// adds nothing. Both results keep the order of first appearance.
#ifndef FDPRESERVE_LOADERS_H
#define FDPRESERVE_LOADERS_H

#include <string>
#include <string_view>
#include <vector>

#include "dependancy.h"
#include "set.h"

// One attribute set per distinct schema line.
set<set<std::string>> CreateDecomposition(
    const std::vector<std::string_view>& lines);

// One dependancy per distinct dependency line.
set<dependancy> CreateDepset(const std::vector<std::string_view>& lines);

// The same, from the lines of a whole text (as splitLines divides it).
set<set<std::string>> CreateDecomposition(std::string_view text);
set<dependancy> CreateDepset(std::string_view text);

#endif  // FDPRESERVE_LOADERS_H
