// The generator's input under construction: schemas and dependencies as
// lists of ids, written as names a1, a2, ... or names of their own, and the
// random source every family draws from (seeded once by main).
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

using list = std::vector<int>;

inline std::mt19937_64 rng;

inline int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

inline std::string name(int a) { return "a" + std::to_string(a + 1); }

inline std::string join(const list& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += name(names[i]);
  }
  return out;
}
struct input {
  std::vector<list> schemas;
  std::vector<std::pair<list, list>> deps;
  // Names by id where they are not a1, a2, ...; compact lists are written
  // without blanks ("n0,n1", "n0->n1").
  std::vector<std::string> names;
  bool compact = false;

  std::string written(const list& ids) const {
    if (names.empty() && !compact) return join(ids);
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i) out += compact ? "," : ", ";
      out += names.empty() ? name(ids[i]) : names[static_cast<std::size_t>(ids[i])];
    }
    return out;
  }

  // Written in pieces, so that an input of ten million dependencies is
  // never held as one string beside its lists.
  void print() const {
    std::string out;
    const auto flush = [&](std::size_t above) {
      if (out.size() <= above) return;
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    };
    for (const list& s : schemas) {
      out += written(s) + "\n";
      flush(1 << 20);
    }
    const char* arrow = compact ? "->" : " -> ";
    for (const auto& [x, y] : deps) {
      out += written(x) + arrow + written(y) + "\n";
      flush(1 << 20);
    }
    flush(0);
  }
};

// Shapes made to break shortcuts that bet on the order of the lines, on
// small schemas, short lists or short names (gen_breakers.cpp).
input forwardChain(int links);
input shuffledChain(int links);
input cycle(int names);
input oneBig(int m, int names);
input manyLarge(int m, int names, int schemas);
input longNames(int links, int length);
input longLefts(int m, int names, int schemas, int length);
input longRights(int m, int names, int length);
