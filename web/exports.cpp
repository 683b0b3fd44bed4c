// The functions the page's worker calls: the input is copied into memory
// that fdpreserve_buffer hands out, fdpreserve_run checks it, and the
// results stay readable through the getters until the next run.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "check.h"

namespace {

std::string input;  // the bytes of the next run
std::string name;   // its name, UTF-8
checked last;       // the results of the last run
std::string error;  // why the last run failed; empty when it did not

const std::string& partOf(int part) {
  switch (part) {
    case 0:
      return last.report;
    case 1:
      return last.explanation;
    case 2:
      return last.warnings;
    default:
      return error;
  }
}

}  // namespace

extern "C" {

// Room for the next input of size bytes, to be written by the caller.
EMSCRIPTEN_KEEPALIVE char* fdpreserve_input(std::size_t size) {
  input.assign(size, '\0');
  return input.data();
}
// Room for the next input's name (NAME in the lines) of size bytes, UTF-8.
EMSCRIPTEN_KEEPALIVE char* fdpreserve_name(std::size_t size) {
  name.assign(size, '\0');
  return name.data();
}

// Checks the input: mode 0 checks, 1 explains, 2 explains with the kept
// dependencies too. Returns 1 for a preserving decomposition, 0 for one
// that is not, -1 when the check failed (part 3 says why).
EMSCRIPTEN_KEEPALIVE int fdpreserve_run(int mode) {
  last = checked{};
  error.clear();
  try {
    last = check(input, name,
                 mode == 0   ? checkMode::check
                 : mode == 1 ? checkMode::explain
                             : checkMode::all);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unexpected error";
  }
  input = std::string();
  if (!error.empty()) return -1;
  return last.preserved ? 1 : 0;
}

// The parts of the last run: 0 the report, 1 the explanation, 2 the
// warnings, 3 the error.
EMSCRIPTEN_KEEPALIVE const char* fdpreserve_part(int part) { return partOf(part).data(); }
EMSCRIPTEN_KEEPALIVE std::size_t fdpreserve_part_size(int part) { return partOf(part).size(); }

}  // extern "C"
