// Shapes made to break shortcuts that bet on the order of the lines, on
// small schemas, short lists or short names: chains listed forwards and in
// shuffled order, a cycle, one schema over every name, many large schemas,
// a chain of long names, long left sides and long right sides. Each chain
// closes with a dependency that only the whole chain gives, so that the
// verdict needs every link.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gen_input.h"

namespace {

input compactNames(int names, const char* prefix) {
  input in;
  in.compact = true;
  for (int i = 0; i < names; ++i) in.names.push_back(prefix + std::to_string(i));
  return in;
}

template <typename T>
void shuffle(std::vector<T>& items) {
  for (std::size_t i = items.size(); i > 1; --i)
    std::swap(items[i - 1], items[static_cast<std::size_t>(below(static_cast<int>(i)))]);
}

// k distinct names out of n, in the order drawn.
list distinct(int n, int k, std::vector<char>& taken) {
  list out;
  while (static_cast<int>(out.size()) < k) {
    const int a = below(n);
    if (taken[static_cast<std::size_t>(a)]) continue;
    taken[static_cast<std::size_t>(a)] = 1;
    out.push_back(a);
  }
  for (int a : out) taken[static_cast<std::size_t>(a)] = 0;
  return out;
}

void chainOf(input& in, int links) {
  for (int i = 0; i < links; ++i) in.schemas.push_back({i, i + 1});
  for (int i = 0; i < links; ++i) in.deps.push_back({{i}, {i + 1}});
}

}  // namespace

// n0 -> n1, ..., in schemas {n_i, n_i+1}, both listed forwards, and
// n0 -> n_links.
input forwardChain(int links) {
  input in = compactNames(links + 1, "n");
  chainOf(in, links);
  in.deps.push_back({{0}, {links}});
  return in;
}

// The forward chain with its schema lines and its dependency lines each in
// an order of their own.
input shuffledChain(int links) {
  input in = forwardChain(links);
  shuffle(in.schemas);
  shuffle(in.deps);
  return in;
}

// n0 -> n1, ..., n_last -> n0 in schemas of neighbours, and n0 -> the name
// halfway round.
input cycle(int names) {
  input in = compactNames(names, "n");
  for (int i = 0; i < names; ++i) in.schemas.push_back({i, (i + 1) % names});
  for (int i = 0; i < names; ++i) in.deps.push_back({{i}, {(i + 1) % names}});
  in.deps.push_back({{0}, {names / 2}});
  return in;
}

// One schema of every name and m one-name dependencies inside it.
input oneBig(int m, int names) {
  input in = compactNames(names, "n");
  list all;
  for (int a = 0; a < names; ++a) all.push_back(a);
  in.schemas.push_back(all);
  for (int i = 0; i < m; ++i) {
    const int x = below(names);
    int y = below(names - 1);
    if (y >= x) ++y;
    in.deps.push_back({{x}, {y}});
  }
  return in;
}

// `schemas` schemas of 500 names drawn from `names`, and m dependencies
// a, b -> c: nine in ten inside one schema, the rest over any three names.
input manyLarge(int m, int names, int schemas) {
  input in;
  std::vector<char> taken(static_cast<std::size_t>(names), 0);
  for (int s = 0; s < schemas; ++s) in.schemas.push_back(distinct(names, 500, taken));
  for (int i = 0; i < m; ++i) {
    list x;
    if (below(10) < 9) {
      const list& s = in.schemas[static_cast<std::size_t>(below(schemas))];
      std::vector<char> at(s.size(), 0);
      for (int k : distinct(static_cast<int>(s.size()), 3, at))
        x.push_back(s[static_cast<std::size_t>(k)]);
    } else {
      x = distinct(names, 3, taken);
    }
    in.deps.push_back({{x[0], x[1]}, {x[2]}});
  }
  return in;
}

// The forward chain over names of `length` bytes (x... and nine digits),
// lists written with blanks.
input longNames(int links, int length) {
  input in;
  const std::string pad(static_cast<std::size_t>(length > 9 ? length - 9 : 0), 'x');
  for (int i = 0; i <= links; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09d", i);
    in.names.push_back(pad + digits);
  }
  chainOf(in, links);
  in.deps.push_back({{0}, {links}});
  return in;
}

// `schemas` schemas of 3 names drawn from `names`, and m dependencies
// whose left sides are `length` names drawn from all of them, with one name
// on the right: no schema holds a left side, so each is lost.
input longLefts(int m, int names, int schemas, int length) {
  input in;
  std::vector<char> taken(static_cast<std::size_t>(names), 0);
  for (int s = 0; s < schemas; ++s) in.schemas.push_back(distinct(names, 3, taken));
  for (int i = 0; i < m; ++i) in.deps.push_back({distinct(names, length, taken), {below(names)}});
  return in;
}

// A chain of pair schemas over `names` names, and m one-name dependencies
// whose right sides are `length` names drawn from all of them.
input longRights(int m, int names, int length) {
  input in;
  std::vector<char> taken(static_cast<std::size_t>(names), 0);
  for (int i = 0; i + 1 < names; ++i) in.schemas.push_back({i, i + 1});
  for (int i = 0; i < m; ++i) in.deps.push_back({{below(names)}, distinct(names, length, taken)});
  return in;
}
