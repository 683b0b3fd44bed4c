// Writes a benchmark input for fdpreserve to standard output.
//
//   fdpreserve_gen FAMILY M N S SEED
//
// FAMILY is one of chain, random, star, synthesis, shuffled, lost, bound,
// padded, wide, skipchain, starchain, and the shapes of gen_breakers.cpp:
// forwardchain, shuffledchain, cycle, onebig, manylarge, longnames,
// longlefts (500 names a left side), longrights (1,000 a right side). M is
// the number of dependencies, N the number of attributes, S the number of
// schemas (not every family uses all three; shuffled reads S as the pool
// of one-name left sides, padded N and S as described at its generator,
// wide S as where its wide schema goes, skipchain N as its links,
// starchain N as its links and S as its star names, the chains of
// gen_breakers.cpp N as their links, longnames S as the length of a name).
// Attribute names are a1, a2, ... (the chain shapes name theirs as their
// generators say and write lists without blanks).
// The same arguments always give the same file. The families that draw
// from pools of names refuse pools too small to draw from; they still
// draw distinct dependencies until they have M, so an M larger than the
// pools allow does not end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gen_input.h"

namespace {

// Distinct dependencies, in the order they were first offered.
class depCollector {
 public:
  explicit depCollector(input& target) : in(target) {}
  bool add(list x, list y) {
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end()), x.end());
    if (!seen.insert({x, y}).second) return false;
    in.deps.emplace_back(std::move(x), std::move(y));
    return true;
  }
  std::size_t size() const { return in.deps.size(); }

 private:
  input& in;
  std::set<std::pair<list, list>> seen;
};

list randomLeft(int n, int maxSize) {
  list x;
  const int size = 1 + below(maxSize);
  while (static_cast<int>(x.size()) < size) {
    const int a = below(n);
    if (std::find(x.begin(), x.end(), a) == x.end()) x.push_back(a);
  }
  return x;
}

// a1 -> a2, ..., an-1 -> an, and a1 -> an; schemas {ai, ai+1}. Both lists
// run backwards, so a pass over the schemas in file order moves Z one step.
input chain(int n) {
  input in;
  for (int i = n - 2; i >= 0; --i) in.schemas.push_back({i, i + 1});
  for (int i = n - 2; i >= 0; --i) in.deps.push_back({{i}, {i + 1}});
  in.deps.push_back({{0}, {n - 1}});
  return in;
}

// Every attribute in one schema of a random cover and, with probability
// one half, in a second one; m dependencies with 1 to 3 names on the left
// and one on the right.
input random(int m, int n, int s) {
  input in;
  in.schemas.assign(static_cast<std::size_t>(s), {});
  list order(static_cast<std::size_t>(n));
  for (int a = 0; a < n; ++a) order[static_cast<std::size_t>(a)] = a;
  std::shuffle(order.begin(), order.end(), rng);
  for (int i = 0; i < n; ++i) {
    const int a = order[static_cast<std::size_t>(i)];
    const int first = i % s;
    in.schemas[static_cast<std::size_t>(first)].push_back(a);
    if (below(2) == 0) {
      const int second = below(s);
      if (second != first) in.schemas[static_cast<std::size_t>(second)].push_back(a);
    }
  }
  depCollector deps(in);
  while (static_cast<int>(deps.size()) < m) {
    list x = randomLeft(n, 3);
    int y = below(n);
    while (std::find(x.begin(), x.end(), y) != x.end()) y = below(n);
    deps.add(x, {y});
  }
  return in;
}

// A fact key a1 determines s - 1 dimension keys, each of which determines
// the attributes of its dimension; schemas are the fact table and one per
// dimension. The rest of the m dependencies are redundant: the key with
// one or two more names, or a dimension key with one more name, on the
// left of any attribute that follows.
input star(int m, int n, int s) {
  input in;
  const int dims = s - 1;
  list fact{0};
  std::vector<list> members(static_cast<std::size_t>(dims));
  for (int d = 0; d < dims; ++d) fact.push_back(1 + d);
  for (int a = 1 + dims; a < n; ++a)
    members[static_cast<std::size_t>((a - 1 - dims) % dims)].push_back(a);
  in.schemas.push_back(fact);
  std::vector<int> dimOf(static_cast<std::size_t>(n), -1);
  for (int d = 0; d < dims; ++d) {
    list schema{1 + d};
    for (int a : members[static_cast<std::size_t>(d)]) {
      schema.push_back(a);
      dimOf[static_cast<std::size_t>(a)] = d;
    }
    in.schemas.push_back(schema);
  }
  depCollector deps(in);
  for (int d = 0; d < dims; ++d) deps.add({0}, {1 + d});
  for (int d = 0; d < dims; ++d)
    for (int a : members[static_cast<std::size_t>(d)]) deps.add({1 + d}, {a});
  while (static_cast<int>(deps.size()) < m) {
    const int y = 1 + below(n - 1);
    switch (below(3)) {
      case 0:
        deps.add({0, below(n)}, {y});
        break;
      case 1:
        deps.add({0, below(n), below(n)}, {y});
        break;
      default: {
        const int d = y <= dims ? below(dims) : dimOf[static_cast<std::size_t>(y)];
        if (y <= dims) {
          deps.add({0, 1 + d}, {y});
        } else {
          deps.add({1 + d, below(n)}, {y});
        }
      }
    }
  }
  return in;
}

// Dependencies grouped by left side (2 or 3 names, now and then one) with
// one to three right-side names each; one schema per left side holding it
// and its right sides, as synthesis makes them; every hundredth schema is
// left out, so some dependencies are lost.
// One try of synthesis: a new left side and the schema that gathers it
// with its right sides, unless every hundredth.
void synthesisStep(input& in, depCollector& deps, std::set<list>& lefts, int m, int n) {
  list x = randomLeft(n, 3);
  if (x.size() == 1 && below(10) != 0) return;
  std::sort(x.begin(), x.end());
  if (!lefts.insert(x).second) return;
  list schema = x;
  const int k = 1 + below(3);
  for (int j = 0; j < k && static_cast<int>(deps.size()) < m; ++j) {
    const int y = below(n);
    if (std::find(schema.begin(), schema.end(), y) != schema.end()) continue;
    if (deps.add(x, {y})) schema.push_back(y);
  }
  if (lefts.size() % 100 != 0) in.schemas.push_back(schema);
}

input synthesis(int m, int n) {
  input in;
  depCollector deps(in);
  std::set<list> lefts;
  while (static_cast<int>(deps.size()) < m) synthesisStep(in, deps, lefts, m, n);
  return in;
}

// Synthesis with schema lines in no useful order: a quarter of the
// dependencies have a single name of the first `pool` names on the left,
// and one schema per such name gathers it and all its right sides, so those
// schemas grow with the input (about m / (4 pool) names each); the others
// are made as synthesis makes them (2 or 3 names on the left, now and then
// one, one to three right sides, every hundredth schema left out). The
// schema lines are then shuffled, so that a schema that holds one
// dependency says nothing about where the next one's schema is.
input shuffled(int m, int n, int pool) {
  input in;
  depCollector deps(in);
  std::set<list> lefts;
  std::vector<list> gathered(static_cast<std::size_t>(pool));
  for (int a = 0; a < pool; ++a) gathered[static_cast<std::size_t>(a)] = {a};
  while (static_cast<int>(deps.size()) < m) {
    if (below(4) == 0) {
      const int x = below(pool);
      list& schema = gathered[static_cast<std::size_t>(x)];
      const int k = 1 + below(3);
      for (int j = 0; j < k && static_cast<int>(deps.size()) < m; ++j) {
        const int y = below(n);
        if (y != x && deps.add({x}, {y})) schema.push_back(y);
      }
      continue;
    }
    synthesisStep(in, deps, lefts, m, n);
  }
  for (list& schema : gathered)
    if (schema.size() > 1) in.schemas.push_back(std::move(schema));
  std::shuffle(in.schemas.begin(), in.schemas.end(), rng);
  return in;
}

// Dependencies inside schemas of consecutive attributes, linked through
// shared attributes, so every one of them is preserved, except the last:
// p, q -> r with p, q and r in three different schemas and nothing else
// on their left sides.
input lost(int m, int n, int s) {
  input in;
  const int width = std::max(3, 2 * n / s);
  for (int r = 0; r < s; ++r) {
    list schema;
    const int start =
        static_cast<int>(static_cast<long long>(r) * (n - width) / std::max(1, s - 1));
    for (int a = start; a < start + width; ++a) schema.push_back(a);
    in.schemas.push_back(schema);
  }
  const int p = in.schemas[0][0], q = in.schemas[static_cast<std::size_t>(s / 2)][0],
            r = in.schemas[static_cast<std::size_t>(s - 1)].back();
  depCollector deps(in);
  while (static_cast<int>(deps.size()) < m - 1) {
    const list& schema = in.schemas[static_cast<std::size_t>(below(s))];
    list x;
    const int size = 1 + below(2);
    for (int i = 0; i < size; ++i) x.push_back(schema[static_cast<std::size_t>(below(width))]);
    const int y = schema[static_cast<std::size_t>(below(width))];
    if (std::find(x.begin(), x.end(), p) != x.end() ||
        std::find(x.begin(), x.end(), q) != x.end() ||
        std::find(x.begin(), x.end(), r) != x.end() || std::find(x.begin(), x.end(), y) != x.end())
      continue;
    deps.add(x, {y});
  }
  in.deps.push_back({{p, q}, {r}});
  return in;
}

// The classic bound: 100 schemas, 100 dependencies, 100 names in every
// list. A chain c1 -> c2, ..., c99 -> c100 and c1 -> c100, listed and laid
// out backwards, where every list also carries the same 98 filler names:
// every closure and every subset test of a pass-by-pass computation works
// on sets of a hundred names, and Z grows by one name a pass.
input bound() {
  input in;
  const int links = 99, fillers = 98;
  const auto chainName = [](int i) { return fillers + i; };
  list filler(static_cast<std::size_t>(fillers));
  for (int f = 0; f < fillers; ++f) filler[static_cast<std::size_t>(f)] = f;
  for (int i = links - 1; i >= 0; --i) {
    list schema{chainName(i), chainName(i + 1)};
    schema.insert(schema.end(), filler.begin(), filler.end());
    in.schemas.push_back(schema);
  }
  list last = filler;
  last.push_back(chainName(links + 1));
  last.push_back(chainName(links + 2));
  in.schemas.push_back(last);
  const auto dep = [&](int from, int to) {
    list x{chainName(from)};
    x.insert(x.end(), filler.begin(), filler.end());
    x.push_back(chainName(from));  // a repeated name keeps the list at 100
    list y{chainName(to)};
    y.insert(y.end(), filler.begin(), filler.end());
    y.push_back(chainName(from));
    in.deps.push_back({x, y});
  };
  for (int i = links - 1; i >= 0; --i) dep(i, i + 1);
  dep(0, links);
  return in;
}

// A chain c1 -> c2, ..., cL-1 -> cL through the schemas {ci, ci+1} each
// padded with 10 to 20 names, walked from s start names: tj -> ck with the
// schema {tj, ck} for a k in the first quarter of the chain, and tj -> cL,
// which no schema holds. L = m - 2s. With odds of `reached` percent a
// padding is also the right side of qi -> padding inside {qi, padding},
// which the chain never reaches: then a closure inside that chain schema
// runs to the end of the chain, and only kept closures keep the walks
// short. Paddings on no right side let it stop at the next chain name.
input padded(int m, int s, int reached) {
  input in;
  const int links = std::max(2, m - 2 * s);
  int next = links + 1 + s;  // chain names first, then the start names
  for (int i = 0; i < links; ++i) {
    list schema{i, i + 1}, padding;
    for (int k = 10 + below(11); k > 0; --k) padding.push_back(next++);
    schema.insert(schema.end(), padding.begin(), padding.end());
    in.schemas.push_back(schema);
    in.deps.push_back({{i}, {i + 1}});
    if (reached > 0 && below(100) < reached) {
      const int q = next++;
      in.deps.push_back({{q}, padding});
      padding.insert(padding.begin(), q);
      in.schemas.push_back(padding);
    }
  }
  for (int j = 0; j < s; ++j) {
    const int start = links + 1 + j, at = below(std::max(1, links / 4));
    in.schemas.push_back({start, at});
    in.deps.push_back({{start}, {at}});
    in.deps.push_back({{start}, {links}});
  }
  return in;
}

// One schema of (m + 1) / 2 names a1 .. aK that Z gains one at a time:
// ai, p -> ai+1 with the schema {ai, p, ai+1} (p lies outside the wide
// schema, so the closure inside it never goes on), ai+1 -> ai inside it,
// and a1, p -> aK, which no schema holds. With last, the wide schema is
// listed after the small ones, so that each name Z gains there queues it
// after the next small schema: it is visited once per name.
input wide(int m, bool last) {
  input in;
  const int names = std::max(2, (m + 1) / 2), p = names;
  list all;
  for (int a = 0; a < names; ++a) all.push_back(a);
  if (!last) in.schemas.push_back(all);
  for (int i = 0; i + 1 < names; ++i) {
    in.schemas.push_back({i, p, i + 1});
    in.deps.push_back({{i, p}, {i + 1}});
    in.deps.push_back({{i + 1}, {i}});
  }
  if (last) in.schemas.push_back(all);
  in.deps.push_back({{0, p}, {names - 1}});
  return in;
}

// A chain of `links` one-name steps with a skip over each next name:
// schemas {n_i, n_i+1}, then n_i -> n_i+1 and n_i -> n_i+2, every list
// forwards (names n0, n1, ...; lists without blanks). Listed forwards, the
// Z of the next link is not there yet when this one grows.
input skipChain(int links) {
  input in;
  in.compact = true;
  for (int i = 0; i <= links; ++i) in.names.push_back("n" + std::to_string(i));
  for (int i = 0; i < links; ++i) in.schemas.push_back({i, i + 1});
  for (int i = 0; i < links; ++i) in.deps.push_back({{i}, {i + 1}});
  for (int i = 0; i + 1 < links; ++i) in.deps.push_back({{i}, {i + 2}});
  return in;
}

// `stars` names a_i, each in a schema {a_i, c0}, and a chain c0 -> c1, ...,
// c_links-1 -> c_links through the schemas {c_j, c_j+1}; every a_i -> c0
// and every a_i -> c_links (lists without blanks). After the first step c0
// is on no left side, so every growth from an a_i can walk the whole chain.
input starChain(int links, int stars) {
  input in;
  in.compact = true;
  for (int i = 0; i < stars; ++i) in.names.push_back("a" + std::to_string(i));
  for (int j = 0; j <= links; ++j) in.names.push_back("c" + std::to_string(j));
  const auto c = [&](int j) { return stars + j; };
  for (int i = 0; i < stars; ++i) in.schemas.push_back({i, c(0)});
  for (int j = 0; j < links; ++j) in.schemas.push_back({c(j), c(j + 1)});
  for (int i = 0; i < stars; ++i) in.deps.push_back({{i}, {c(0)}});
  for (int j = 0; j < links; ++j) in.deps.push_back({{c(j)}, {c(j + 1)}});
  for (int i = 0; i < stars; ++i) in.deps.push_back({{i}, {c(links)}});
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: fdpreserve_gen FAMILY M N S SEED\n");
    return 2;
  }
  const std::string family = argv[1];
  const int m = std::atoi(argv[2]), n = std::atoi(argv[3]), s = std::atoi(argv[4]);
  rng.seed(std::strtoull(argv[5], nullptr, 10));
  // The families that draw names or schemas from pools need pools to draw
  // from.
  const bool pools = family == "random" || family == "star" || family == "shuffled" ||
                     family == "lost" || family == "synthesis";
  if (m < 0 || n < 0 || s < 0 ||
      (pools &&
       (n < 10 || (family != "synthesis" && (s < 2 || s > (family == "shuffled" ? n : n / 2)))))) {
    std::fprintf(stderr, "fdpreserve_gen: %s needs M >= 0, N >= 10 and S from 2 to %s\n",
                 family.c_str(), family == "shuffled" ? "N" : "N / 2");
    return 2;
  }
  if ((family == "manylarge" || family == "longlefts" || family == "longrights") &&
      (n < 1000 || (family != "longrights" && s < 1))) {
    std::fprintf(stderr, "fdpreserve_gen: %s needs N >= 1000%s\n", family.c_str(),
                 family != "longrights" ? " and S >= 1" : "");
    return 2;
  }
  input in;
  if (family == "chain")
    in = chain(n);
  else if (family == "random")
    in = random(m, n, s);
  else if (family == "star")
    in = star(m, n, s);
  else if (family == "synthesis")
    in = synthesis(m, n);
  else if (family == "shuffled")
    in = shuffled(m, n, s);
  else if (family == "lost")
    in = lost(m, n, s);
  else if (family == "bound")
    in = bound();
  else if (family == "padded")
    in = padded(m, s, n);
  else if (family == "wide")
    in = wide(m, s == 1);
  else if (family == "skipchain")
    in = skipChain(n);
  else if (family == "starchain")
    in = starChain(n, s);
  else if (family == "forwardchain")
    in = forwardChain(n);
  else if (family == "shuffledchain")
    in = shuffledChain(n);
  else if (family == "cycle")
    in = cycle(std::max(2, n));
  else if (family == "onebig")
    in = oneBig(m, std::max(2, n));
  else if (family == "manylarge")
    in = manyLarge(m, n, s);
  else if (family == "longnames")
    in = longNames(n, s);
  else if (family == "longlefts")
    in = longLefts(m, n, s, 500);
  else if (family == "longrights")
    in = longRights(m, n, 1000);
  else {
    std::fprintf(stderr, "fdpreserve_gen: unknown family '%s'\n", family.c_str());
    return 2;
  }
  in.print();
  return 0;
}
