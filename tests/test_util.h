// Shared helpers of the tests: readable dumps of sets and dependencies for
// failure messages, and a generator of small random inputs.
#ifndef FDPRESERVE_TESTS_TEST_UTIL_H
#define FDPRESERVE_TESTS_TEST_UTIL_H

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "interface/dependancy.h"
#include "interface/set.h"
#include "temp_dir.h"

// {A, B}; the empty name shows as ''.
inline std::string dump(const set<std::string>& names) {
  std::string out = "{";
  bool first = true;
  for (const std::string& name : names) {
    if (!first) out += ", ";
    out += name.empty() ? "''" : name;
    first = false;
  }
  return out + "}";
}

// A,B->C
inline std::string dump(const dependancy& d) {
  std::string out;
  bool first = true;
  for (const std::string& name : d.left()) {
    if (!first) out += ",";
    out += name;
    first = false;
  }
  out += "->";
  first = true;
  for (const std::string& name : d.right()) {
    if (!first) out += ",";
    out += name;
    first = false;
  }
  return out;
}

inline std::string dump(const set<dependancy>& F) {
  std::string out;
  for (const dependancy& d : F) out += dump(d) + "; ";
  return out;
}

inline std::string dump(const set<set<std::string>>& D) {
  std::string out;
  for (const set<std::string>& R : D) out += dump(R) + " ";
  return out;
}

// Control characters spelled out, so that a failing case reads plainly.
inline std::string visible(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    if (ch == '\n')
      out += "\\n";
    else if (ch == '\r')
      out += "\\r";
    else if (ch == '\0')
      out += "\\0";
    else
      out += ch;
  }
  return out;
}

// The bytes that writeReport writes for lines (a list of line views, or a
// whole text) and a verdict.
template <typename Lines>
std::string reportBytes(const Lines& lines, bool verdict) {
#ifdef _WIN32
  // No memory streams here: a binary file in a folder of this process.
  static const tempDir scratch;
  const std::string name = scratch.path("report.bytes");
  std::FILE* out = openFile(name, "wb");
  if (out == nullptr) throw std::runtime_error("cannot open " + name);
  writeReport(out, lines, verdict);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + name);
  return readFile(name);
#else
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) throw std::runtime_error("open_memstream");
  writeReport(out, lines, verdict);
  std::fclose(out);
  std::string result(buffer, size);
  free(buffer);
  return result;
#endif
}

// The bytes of a file written in text mode whose text is bytes: on Windows
// every LF becomes CR LF.
inline std::string textMode(const std::string& bytes) {
#ifdef _WIN32
  std::string out;
  for (char ch : bytes) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
#else
  return bytes;
#endif
}

// A decomposition of one schema per text, a dependency set of one
// dependency per text, each added with push.
inline set<set<std::string>> schemas(std::initializer_list<const char*> texts) {
  set<set<std::string>> D;
  for (const char* text : texts) D.push(set<std::string>(text));
  return D;
}

inline set<dependancy> depset(std::initializer_list<const char*> texts) {
  set<dependancy> F;
  for (const char* text : texts) F.push(dependancy(text));
  return F;
}

inline set<std::string> names(std::initializer_list<const char*> list) {
  set<std::string> out;
  for (const char* name : list) out.pushNew(name);
  return out;
}

// Small random inputs over a few names, with repeated names, the empty
// name and, now and then, a dependency with an empty left side.
class randomInputs {
 public:
  explicit randomInputs(unsigned seed) : rng(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  std::string name(int alphabet) {
    const int k = below(alphabet + 1);
    return k == alphabet ? std::string() : std::string(1, char('A' + k));
  }

  // An attribute list of 1 to maxSize names (repeats possible).
  set<std::string> list(int alphabet, int maxSize) {
    set<std::string> out;
    const int size = 1 + below(maxSize);
    for (int i = 0; i < size; ++i) out.pushNew(name(alphabet));
    return out;
  }

  set<set<std::string>> decomposition(int alphabet, int maxSchemas, int maxSize) {
    set<set<std::string>> D;
    const int count = below(maxSchemas + 1);
    for (int i = 0; i < count; ++i) D.push(list(alphabet, maxSize));
    return D;
  }

  set<dependancy> dependencies(int alphabet, int maxDeps, int maxSize) {
    set<dependancy> F;
    const int count = below(maxDeps + 1);
    for (int i = 0; i < count; ++i) {
      if (below(20) == 0) {
        F.push(dependancy(set<std::string>(), list(alphabet, maxSize)));
        continue;
      }
      F.push(dependancy(list(alphabet, maxSize), list(alphabet, maxSize)));
    }
    return F;
  }

 private:
  std::mt19937 rng;
};

#endif  // FDPRESERVE_TESTS_TEST_UTIL_H
