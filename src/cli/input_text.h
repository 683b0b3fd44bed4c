// The input file, read once, and its division into lines.
#ifndef FDPRESERVE_INPUT_TEXT_H
#define FDPRESERVE_INPUT_TEXT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/input_format.h"

// The whole content of the file name, read in binary: a
// regular file at its size in one read, with what it has gained or lost
// meanwhile; a pipe to its end. The name "-" (standardStream) reads
// standard input to its end, in binary on Windows too.
// Throws failure "cannot read 'NAME': REASON" when the file cannot be opened
// or read, "cannot read standard input: REASON" when standard input cannot
// be read.
std::string readInput(const std::string& name);

// The whole content of file from where it stands, read first into room
// for `expected` bytes, then on to its end: the content is the same
// whatever `expected` is, only the reads differ. A failed read ends the
// content; the caller checks std::ferror.
std::string readAll(std::FILE* file, std::size_t expected);

// The lines of text, as forEachLine divides it (input_format.h).
std::vector<std::string_view> splitLines(std::string_view text);

#endif  // FDPRESERVE_INPUT_TEXT_H
