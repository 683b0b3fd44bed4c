// One check of an input in memory, as the command line makes it: the
// report's bytes, the explanation's lines and the warnings' lines, with no
// file touched. The browser's entry (exports.cpp) is a thin layer over it.
#ifndef FDPRESERVE_WEB_CHECK_H
#define FDPRESERVE_WEB_CHECK_H

#include <string>
#include <string_view>

enum class checkMode { check, explain, all };  // plain, --explain, --explain=all

struct checked {
  std::string report;       // the bytes the command line writes to REPORT (LF newlines)
  std::string explanation;  // what --explain prints; empty for checkMode::check
  std::string warnings;     // what the command line prints on standard error
  bool preserved = false;
};

// The check of the input bytes text named name (NAME in the lines).
checked check(std::string_view text, const std::string& name, checkMode mode);

#endif  // FDPRESERVE_WEB_CHECK_H
