// The floor under the tool's own time on a file: read it as the tool
// does, split it into lines, classify each, and trim and intern every name
// in a plain hash map, nothing more.
//
//   fdpreserve_load INPUT
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "cli/input_text.h"
#include "text/input_format.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fdpreserve_load INPUT\n");
    return 2;
  }
  const std::string text = readInput(argv[1]);
  std::unordered_map<std::string_view, int> ids;
  std::size_t schemas = 0, dependencies = 0;
  const auto intern = [&](std::string_view list) {
    forEachName(list,
                [&](std::string_view name) { ids.emplace(name, static_cast<int>(ids.size())); });
  };
  forEachLine(text, [&](std::string_view line) {
    const classified kind = classify(line);
    if (kind.kind == lineKind::schema) {
      ++schemas;
      intern(line);
    } else if (kind.kind == lineKind::dependency) {
      ++dependencies;
      intern(line.substr(0, kind.arrow));
      intern(line.substr(kind.arrow + 2));
    }
  });
  // The counts keep the work from being optimised away.
  std::printf("%zu schemas, %zu dependencies, %zu names\n", schemas, dependencies, ids.size());
  return 0;
}
