// Loads an input file and decides it with the pass-by-pass model of the
// tests, printing the verdict (to VERDICT_FILE when given): the figures
// to set beside the tool's.
//
//   fdpreserve_model INPUT [VERDICT_FILE]
#include <cstdio>

#include "cli/input_text.h"
#include "interface/loaders.h"
#include "model.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fdpreserve_model INPUT [VERDICT_FILE]\n");
    return 2;
  }
  const std::string text = readInput(argv[1]);
  const bool verdict = modelRetain(CreateDecomposition(text), CreateDepset(text));
  std::FILE* out = argc == 3 ? std::fopen(argv[2], "w") : stdout;
  if (out == nullptr) return 1;
  std::fprintf(out, "%s\n", verdict ? "preserved" : "lost");
  if (out != stdout) std::fclose(out);
  return 0;
}
