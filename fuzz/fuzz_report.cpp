// Feeds arbitrary bytes through the whole in-memory path of the tool (line
// splitting, loading, the preservation test, the report bytes) and checks
// what must hold for every input:
//  - the report is the input's lines, each followed by one newline (the CR
//    of a CR LF pair dropped), then an empty line and one verdict line;
//  - the hash-indexed loaders give what plain push would give, and the
//    one-pass compiler of the text the same verdict;
//  - the verdict is the same under settings that force the analysis's
//    other paths, and equals the textbook test's;
//  - the explanation, with and without its line for every kept dependency,
//    is lines that begin with the input's name, ends with the summary of
//    the same verdict, and never crashes;
//  - every warning is a line of the plain explanation, with "note" for
//    "warning";
//  - on small inputs, the closure and the verdict equal the pass-by-pass
//    model's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_text.h"
#include "cli/report.h"
#include "engine/preservation.h"
#include "explain/explanation.h"
#include "explain/warnings.h"
#include "interface/analysis.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "model.h"
#include "text/compiled.h"
#include "text/input_format.h"

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// The copy part of the report, computed byte by byte.
std::string expectedCopy(std::string_view text) {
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

std::string reportBytes(std::string_view text, bool verdict) {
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

template <typename T>
bool sameMembers(const set<T>& a, const set<T>& b) {
  if (a.getN() != b.getN()) return false;
  for (int i = 0; i < a.getN(); ++i)
    if (!(a.begin()[i] == b.begin()[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tool's own path: loading and the report straight from the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const set<set<std::string>> D = CreateDecomposition(std::string_view(text));
  const set<dependancy> F = CreateDepset(std::string_view(text));
  const bool verdict = retain(D, F);

  const std::string report = reportBytes(text, verdict);
  const std::string verdictLine = std::string(verdict ? preservedText : notPreservedText) + "\n";
  check(report == expectedCopy(text) + "\n" + verdictLine, "report = copy, empty line, verdict");

  // The tool's one pass from the text to ids sees what the loaders see.
  check(preserves(compileText(text), tuning{}) == verdict, "one-pass verdict = loaders' verdict");
  // Every cache on and every fallback taken, then every cache off.
  const compiled c = compile(D, F);
  tuning eager;
  eager.maskSchemas = 0, eager.keepPerName = 0, eager.keepFixed = 0, eager.shareWhenHeldBy = 0;
  eager.watchPerDependency = 0, eager.watchFixed = 0;
  check(preserves(c, eager) == verdict, "verdict with every cache on");
  tuning sparing;
  sparing.maskSchemas = 0, sparing.pairsPerMember = 0, sparing.pairsFixed = 0;
  sparing.rowWordsBudget = 0, sparing.rowWordsPerId = 0, sparing.watchFixed = ~std::size_t{0} / 4;
  check(preserves(c, sparing) == verdict, "verdict with no cache");
  if (size <= 4096) check(textbookRetain(D, F) == verdict, "verdict equals the textbook test's");

  for (const bool all : {false, true}) {
    if (all && size > 4096) break;
    const explained why(text, "in", all, tuning{});
    check(why.preserved() == verdict, "explanation's verdict = the verdict");
    const std::string said = why.text();
    check(!said.empty() && said.back() == '\n', "explanation ends with a newline");
    std::size_t start = 0;
    for (std::size_t lf; (lf = said.find('\n', start)) != std::string::npos; start = lf + 1)
      check(said.compare(start, 3, "in:") == 0, "every explanation line begins with the name");
    const std::size_t last = said.rfind('\n', said.size() - 2) + 1;
    const std::string summary = said.substr(last);
    check(summary.compare(0, verdict ? 15 : 19,
                          verdict ? "in: preserved (" : "in: not preserved (") == 0,
          "the summary states the verdict");
    if (all) continue;
    const std::string warnings = warningsText(text, "in");
    for (std::size_t from = 0, lf; (lf = warnings.find('\n', from)) != std::string::npos;
         from = lf + 1) {
      std::string line = warnings.substr(from, lf + 1 - from);
      const std::size_t at = line.find(": warning: ");
      check(line.compare(0, 3, "in:") == 0 && at != std::string::npos, "a warning line");
      line.replace(at, 11, ": note: ");
      check(said.find(line) != std::string::npos, "every warning is a note of the explanation");
    }
  }

  if (size > 512) return 0;
  // The plain reading, from the lines after an editor's byte-order mark.
  const std::vector<std::string_view> lines = splitLines(withoutByteOrderMark(text));
  set<set<std::string>> plainD;
  set<dependancy> plainF;
  for (std::string_view line : lines) {
    if (line.find("->") != std::string_view::npos)
      plainF.push(dependancy(std::string(line)));
    else if (line.find(',') != std::string_view::npos)
      plainD.push(set<std::string>(std::string(line)));
  }
  check(sameMembers(D, plainD), "decomposition as plain push loads it");
  check(sameMembers(F, plainF), "dependencies as plain push loads them");

  if (D.getN() > 12 || F.getN() > 12) return 0;
  for (const dependancy& d : F)
    check(strangulated(F, d.getA()) == modelClosure(F, d.getA()),
          "closure equals the model's, name for name");
  check(verdict == modelRetain(D, F), "verdict equals the model's");
  return 0;
}
