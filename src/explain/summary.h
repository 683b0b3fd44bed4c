// The summary line of an explanation, which is also the line that --check
// prints for a file:
//   NAME: preserved (M dependencies)
//   NAME: not preserved (K of M dependencies lost)
// with "dependency" for a count M of 1. M counts distinct dependencies.
#ifndef FDPRESERVE_SUMMARY_H
#define FDPRESERVE_SUMMARY_H

#include <cstddef>
#include <string>
#include <string_view>

// The line for K = lost of M = dependencies, with its newline.
std::string summaryLine(std::string_view name, std::size_t lost, std::size_t dependencies);

class explained;

// The summary line of an explanation, with its newline, made without
// holding the rest of the text.
std::string summaryOf(const explained& why);

// The summary line of the input text named name, with its newline: the
// last line of its explanation.
std::string checkLine(std::string_view text, std::string_view name);

#endif  // FDPRESERVE_SUMMARY_H
