// Reads and loads an input file the way fdpreserve does, and stops there:
// the floor under the tool's own time on the same file.
//
//   fdpreserve_load INPUT
#include <cstdio>

#include "input_text.h"
#include "loaders.h"
#include "names.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fdpreserve_load INPUT\n");
    return 2;
  }
  input = argv[1];
  const std::string text = readInput();
  const auto decomposition = CreateDecomposition(std::string_view(text));
  const auto dependencies = CreateDepset(std::string_view(text));
  // The counts keep the loading from being optimised away.
  std::printf("%d schemas, %d dependencies\n", decomposition.getN(), dependencies.getN());
  return 0;
}
