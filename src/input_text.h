// The input file, read once, and its division into lines.
#ifndef FDPRESERVE_INPUT_TEXT_H
#define FDPRESERVE_INPUT_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "input_format.h"

// The whole content of the file named by `input`, read in binary with large
// reads; works for pipes as well as regular files.
// Throws failure "cannot read 'NAME': REASON" when the file cannot be opened
// or read.
std::string readInput();

// The lines of text, as forEachLine divides it (input_format.h).
std::vector<std::string_view> splitLines(std::string_view text);

#endif  // FDPRESERVE_INPUT_TEXT_H
