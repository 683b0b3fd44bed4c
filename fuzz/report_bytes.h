// What both fuzz targets check first: the report's bytes, computed here
// byte by byte without the tool's line splitting, against writeReport's.
#ifndef FDPRESERVE_FUZZ_REPORT_BYTES_H
#define FDPRESERVE_FUZZ_REPORT_BYTES_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/report.h"

inline void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// The copy part of the report: every line, each followed by one newline,
// the CR of a CR LF pair dropped.
inline std::string expectedCopy(std::string_view text) {
  std::string copy;
  std::string line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    copy += line;
    copy += '\n';
    line.clear();
  }
  if (!line.empty()) copy += line + '\n';
  return copy;
}

// The bytes writeReport gives for text and verdict, through a memory stream.
inline std::string reportBytes(std::string_view text, bool verdict) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  check(out != nullptr, "open_memstream");
  writeReport(out, text, verdict);
  check(std::fclose(out) == 0, "report stream closes");
  std::string bytes(buffer, size);
  std::free(buffer);
  return bytes;
}

// The report is the copy, an empty line and the verdict line.
inline void checkReport(std::string_view text, bool verdict) {
  const std::string verdictLine = std::string(verdict ? preservedText : notPreservedText) + "\n";
  check(reportBytes(text, verdict) == expectedCopy(text) + "\n" + verdictLine,
        "report = copy, empty line, verdict");
}

#endif  // FDPRESERVE_FUZZ_REPORT_BYTES_H
