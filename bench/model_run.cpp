// Loads an input file and decides it with the pass-by-pass model of the
// tests, printing the verdict: the figures to set beside the tool's.
//
//   fdpreserve_model INPUT
#include <cstdio>

#include "input_text.h"
#include "loaders.h"
#include "model.h"
#include "names.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fdpreserve_model INPUT\n");
    return 2;
  }
  input = argv[1];
  const std::string text = readInput();
  const auto lines = splitLines(text);
  const bool verdict = modelRetain(CreateDecomposition(lines), CreateDepset(lines));
  std::printf("%s\n", verdict ? "preserved" : "not preserved");
  return 0;
}
