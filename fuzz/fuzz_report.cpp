// The quick fuzz target: the tool's own path on arbitrary bytes (the
// one-pass compile, the preservation test, the report bytes), with checks
// cheap enough for thousands of inputs a second:
//  - nothing crashes, leaks or trips the sanitizers;
//  - the report is the input's lines, each followed by one newline (the CR
//    of a CR LF pair dropped), then an empty line and one verdict line;
//  - the verdict under the default settings equals the one under settings
//    that turn every cache on and watch every dependency.
// fuzz_cross_checks.cpp holds the costly comparisons.
#include <cstdint>
#include <string_view>

#include "engine/preservation.h"
#include "report_bytes.h"
#include "text/compiled.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const compiled c = compileText(text);
  const bool verdict = preserves(c, tuning{});
  checkReport(text, verdict);

  tuning eager;
  eager.maskSchemas = 0, eager.keepPerName = 0, eager.keepFixed = 0, eager.shareWhenHeldBy = 0;
  eager.watchPerDependency = 0, eager.watchFixed = 0, eager.residentWidth = 0;
  eager.residentSchemas = ~std::size_t{0} / 4;
  check(preserves(c, eager) == verdict, "verdict with every cache on and every watch");
  return 0;
}
