// Plain closures and Z over the compiled ids, for the tests of the pieces
// of the analysis: every closure a fixed-point loop over all dependencies,
// Z grown in passes over all schemas until a pass adds nothing. Nothing is
// cached; it exists only to check the pieces against.
#ifndef FDPRESERVE_TESTS_COMPILED_MODEL_H
#define FDPRESERVE_TESTS_COMPILED_MODEL_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/compiled.h"

// Membership of each id in closure(X) under the dependencies of c.
inline std::vector<char> modelClosureOf(const compiled& c, const std::vector<int>& X) {
  std::vector<char> in(static_cast<std::size_t>(c.names), 0);
  for (int a : X) in[at(a)] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t d = 0; d < c.lefts.size(); ++d) {
      if (!std::all_of(c.lefts.begin(d), c.lefts.end(d), [&](int a) { return in[at(a)] != 0; }))
        continue;
      for (const int* b = c.rights.begin(d); b != c.rights.end(d); ++b)
        if (!in[at(*b)]) in[at(*b)] = 1, changed = true;
    }
  }
  return in;
}

// Membership of each id in Z(X): X, and for every schema R closure(Z * R) * R.
inline std::vector<char> modelZOf(const compiled& c, const std::vector<int>& X) {
  std::vector<char> z(static_cast<std::size_t>(c.names), 0);
  for (int a : X) z[at(a)] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t r = 0; r < c.schemas.size(); ++r) {
      std::vector<int> w;
      for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
        if (z[at(*a)]) w.push_back(*a);
      const std::vector<char> k = modelClosureOf(c, w);
      for (const int* a = c.schemas.begin(r); a != c.schemas.end(r); ++a)
        if (k[at(*a)] && !z[at(*a)]) z[at(*a)] = 1, changed = true;
    }
  }
  return z;
}

// The ids whose entry is set, ascending.
inline std::vector<int> idsIn(const std::vector<char>& in) {
  std::vector<int> out;
  for (std::size_t i = 0; i < in.size(); ++i)
    if (in[i]) out.push_back(static_cast<int>(i));
  return out;
}

// The ids that lie in a schema and on some right side, ascending: every Z
// is its start ids and some of these.
inline std::vector<int> joinableIds(const compiled& c) {
  std::vector<char> onRight(static_cast<std::size_t>(c.names), 0);
  for (const int b : c.rights.items) onRight[at(b)] = 1;
  std::vector<int> out;
  for (int a = 0; a < c.names; ++a)
    if (onRight[at(a)] && c.schemasOf.length(at(a)) > 0) out.push_back(a);
  return out;
}

// The ids as the words of a row of bits over names ids: bit i % 64 of
// word i / 64 is id i.
inline std::vector<std::uint64_t> wordsOf(const std::vector<int>& ids, int names) {
  std::vector<std::uint64_t> words((at(names) + 63) / 64, 0);
  for (int b : ids) words[at(b) / 64] |= std::uint64_t{1} << (at(b) % 64);
  return words;
}

inline std::string dumpIds(const std::vector<int>& ids) {
  std::string out = "{";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + std::to_string(ids[i]);
  return out + "}";
}

#endif  // FDPRESERVE_TESTS_COMPILED_MODEL_H
