// The check in memory: the verdict or the explanation from the library,
// the report from the command line's own writer into a memory stream.
#include "check.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "cli/report.h"
#include "engine/preservation.h"
#include "explain/explanation.h"
#include "explain/warnings.h"
#include "text/compiled.h"

namespace {

// The report as writeReport writes it, gathered in memory.
std::string reportOf(std::string_view text, bool verdict) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) throw std::bad_alloc();
  writeReport(out, text, verdict);
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  std::fclose(out);
  std::string report;
  if (written) report.assign(buffer, size);
  std::free(buffer);
  if (!written) throw std::bad_alloc();
  return report;
}

}  // namespace

checked check(std::string_view text, const std::string& name, checkMode mode) {
  checked result;
  if (mode == checkMode::check) {
    result.preserved = preserves(compileText(text), tuning{});
  } else {
    const explained why(text, name, mode == checkMode::all, tuning{});
    result.preserved = why.preserved();
    result.explanation = why.text();
  }
  result.report = reportOf(text, result.preserved);
  result.warnings = warningsText(text, name);
  return result;
}
