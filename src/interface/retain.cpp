#include "engine/preservation.h"
#include "engine/tuning.h"
#include "interface/analysis.h"
#include "interface/compile_sets.h"

bool retain(set<set<std::string>> D, set<dependancy> F) {
  const compiled c = compile(D, F);
  // Only ids are used from here on: letting the strings go lowers the peak.
  D = set<set<std::string>>();
  F = set<dependancy>();
  return preserves(c, tuning{});
}
