// Generators of inputs shaped to cross the analysis's thresholds, budgets
// and caches: schema counts around the bit-mask limit, schemas too large
// for the pair budget, long single-name closures that are kept and met
// again, cycles of one-name dependencies, left sides holding nearly every
// name, many left sides sharing names, and chains through padded schemas
// whose kept closures outgrow the budget of kept sets, a wide schema
// that Z gains names in one at a time, schemas listed in the order of
// their dependencies and in no order, and a chain entered from many names. Each takes a scale:
// small scales keep every schema small enough for the explicit projections, large ones cross the
// default settings.
//
// Every shape mixes dependencies whose schema is kept with some whose
// schema is dropped, so that both verdicts occur.
#ifndef FDPRESERVE_TESTS_SHAPES_H
#define FDPRESERVE_TESTS_SHAPES_H

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "interface/dependancy.h"
#include "interface/set.h"

struct input {
  set<set<std::string>> D;
  set<dependancy> F;
};

class shaper {
 public:
  explicit shaper(unsigned seed) : rng(seed) {}

  // REQUIRES: n > 0.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }

  // Schemas past the bit-mask limit: `count` schemas in all, most of them
  // a hub name with one other name, around a small synthesised core.
  input manySchemas(int count) {
    input in;
    std::vector<std::string> pool;
    for (int i = 0; i < 10; ++i) pool.push_back("c" + std::to_string(i));
    pool.push_back("h");
    for (int i = 1; i <= 4; ++i) pool.push_back("a" + std::to_string(between(1, count)));
    synthesise(in, pool, 6, 85);
    for (int i = 1; in.D.getN() < count; ++i) {
      set<std::string> hub("h,a" + std::to_string(i));
      if (chance(10)) hub.push("a" + std::to_string(i + 1));
      in.D.push(hub);
    }
    return in;
  }

  // Schemas too large for the pair budget: `big` schemas of about `size`
  // names (several of one size, which the budget must take whole or not
  // at all) beside enough small schemas to turn the bit masks off.
  input largeSchemas(int big, int size, int small) {
    input in;
    std::vector<std::string> pool;
    const int sameSize = between(size - 1, size);
    for (int k = 0; k < big; ++k) {
      set<std::string> schema;
      const int length = k == 0 ? between(std::max(2, size - 5), size + 5) : sameSize;
      for (int i = 0; i < length; ++i)
        schema.pushNew("b" + std::to_string(k) + "_" + std::to_string(i));
      for (int i = 0; i < 3; ++i) pool.push_back(schema[below(length)]);
      if (chance(50)) schema.pushNew("h");  // big schemas that share a name
      in.D.push(schema);
    }
    pool.push_back("h");
    for (int i = 0; i < 4; ++i) pool.push_back("s" + std::to_string(i));
    synthesise(in, pool, 8, 85);
    for (int i = 1; i <= small; ++i) in.D.push(set<std::string>("h,s" + std::to_string(i)));
    return in;
  }

  // Single-name closures around the keep threshold that later closures
  // meet as lower bounds, bases and restart points: hubs with wide right
  // sides in schemas of their own, chains of one-name dependencies with a
  // schema per link, two-name schemas that link the hubs, and right sides
  // split over schemas.
  input keptClosures(int fan, int chain) {
    input in;
    const int nodes = 8;
    const auto node = [](int i) { return "n" + std::to_string(i); };
    for (int hub = 0; hub < 3; ++hub) {
      const std::string name = node(below(nodes));
      const int width = between(fan / 2, fan);
      std::string right;
      for (int i = 0; i < width; ++i) right += (i ? "," : "") + name + "y" + std::to_string(i);
      dependancy d(name + "->" + right);
      in.D.push(d.getA() + d.getB());
      in.F.push(d);
    }
    const int links = between(chain / 2, chain);
    const std::string start = node(below(nodes));
    std::string last = start;
    for (int i = 0; i < links; ++i) {
      const std::string next = start + "x" + std::to_string(i);
      link(in, last, next, 100);
      last = next;
    }
    if (chance(70)) in.D.push(set<std::string>(start + "," + last));
    in.F.push(dependancy(start + "->" + last));
    for (int i = 0; i < 12; ++i) link(in, node(below(nodes)), node(below(nodes)), 75);
    for (int i = 0; i < 3; ++i) {
      // a -> b,c with the schemas {a, b} and {a, c}, one of them sometimes
      // missing.
      const std::string a = node(below(nodes)), b = node(below(nodes)), c = node(below(nodes));
      in.F.push(dependancy(a + "->" + b + "," + c));
      if (chance(85)) in.D.push(set<std::string>(a + "," + b));
      if (chance(85)) in.D.push(set<std::string>(a + "," + c));
    }
    return in;
  }

  // Cycles of one-name dependencies, inside one schema and across several
  // (a schema per link), with exits and entries.
  input cycles(int length) {
    input in;
    for (int k = 0; k < 3; ++k) {
      const int size = between(2, length);
      const bool oneSchema = chance(50);
      const auto name = [&](int i) {
        return "k" + std::to_string(k) + "_" + std::to_string(i % size);
      };
      std::string whole;
      for (int i = 0; i < size; ++i) {
        whole += (i ? "," : "") + name(i);
        if (oneSchema)
          in.F.push(dependancy(name(i) + "->" + name(i + 1)));
        else
          link(in, name(i), name(i + 1), 92);
      }
      if (oneSchema) in.D.push(set<std::string>(whole));
      link(in, name(below(size)), "e" + std::to_string(below(4)), 70);
      link(in, "e" + std::to_string(below(4)), name(below(size)), 70);
      const std::string pairLeft = name(below(size)) + ",e" + std::to_string(below(4));
      const std::string target = "k" + std::to_string(below(3)) + "_0";
      in.F.push(dependancy(pairLeft + "->" + target));
      if (chance(60)) in.D.push(set<std::string>(pairLeft + "," + target));
    }
    return in;
  }

  // Left sides that hold nearly every name, so that a closure starts from
  // names that release almost every dependency.
  input wideLeftSides(int fillers, int deps) {
    input in;
    const auto withFillers = [&](std::string text) {
      for (int f = 0; f < fillers; ++f)
        if (!chance(10)) text += ",f" + std::to_string(f);
      return set<std::string>(text);
    };
    const auto name = [&] { return "w" + std::to_string(below(8)); };
    for (int i = 0; i < deps; ++i) {
      std::string left = name();
      if (chance(25)) left += "," + name();
      const dependancy d(withFillers(left), set<std::string>(name()));
      in.F.push(d);
      if (!chance(8)) in.D.push(d.getA() + d.getB());
    }
    for (int i = 0; i < 2; ++i) in.D.push(withFillers(name() + "," + name()));
    return in;
  }

  // Many left sides of two or three names that share a few names whose
  // own reached sets are long (chains inside schemas).
  input sharedLeftNames(int shared, int deps) {
    input in;
    for (int s = 0; s < shared; ++s) {
      std::string last = "c" + std::to_string(s);
      for (int i = 0, n = between(1, 6); i < n; ++i) {
        const std::string next = "c" + std::to_string(s) + "r" + std::to_string(i);
        link(in, last, next, 98);
        last = next;
      }
    }
    const auto any = [&] {
      return chance(50) ? "c" + std::to_string(below(shared)) : "u" + std::to_string(below(6));
    };
    for (int i = 0; i < deps; ++i) {
      std::string left = "c" + std::to_string(below(shared)) + "," + any();
      if (chance(30)) left += "," + any();
      const std::string right =
          chance(50) ? "u" + std::to_string(below(6)) : "c" + std::to_string(below(shared)) + "r0";
      const dependancy d(left + "->" + right);
      in.F.push(d);
      if (chance(92)) in.D.push(d.getA() + d.getB());
      if (chance(30)) in.D.push(set<std::string>(any() + "," + right));
    }
    return in;
  }

  // A chain of one-name dependencies through schemas of two chain names
  // padded with `low` to `high` names, walked from `starts` start names
  // (t -> a chain name inside {t, that name}, and t -> the chain's end in
  // no schema). Most paddings are the right side of a dependency inside a
  // schema of their own, whose left side the chain never reaches: no
  // closure inside such a chain schema covers it, so each runs to the end
  // of the chain unless a kept closure shortens it, and the rows of those
  // closures (names / 64 words each) cross the budget of kept sets. The
  // other paddings are on no right side, and a closure there ends as soon
  // as it holds the next chain name. Half of the time one link's schema
  // is dropped.
  input paddedChain(int links, int starts, int low, int high) {
    input in;
    const auto chain = [](int i) { return "c" + std::to_string(i); };
    const int dropped = chance(50) ? below(links) : -1;
    for (int i = 0; i < links; ++i) {
      in.F.push(dependancy(chain(i) + "->" + chain(i + 1)));
      if (i == dropped) continue;
      std::string padding;
      for (int k = between(low, high); k > 0; --k)
        padding += ",p" + std::to_string(i) + "_" + std::to_string(k);
      in.D.push(set<std::string>(chain(i) + "," + chain(i + 1) + padding));
      if (chance(80)) {
        const std::string q = "q" + std::to_string(i);
        in.F.push(dependancy(q + "->" + padding.substr(1)));
        in.D.push(set<std::string>(q + padding));
      }
    }
    for (int j = 0; j < starts; ++j) {
      const std::string start = "t" + std::to_string(j);
      const std::string at = chain(below(std::max(1, links / 2)));
      in.F.push(dependancy(start + "->" + at));
      in.D.push(set<std::string>(start + "," + at));
      in.F.push(dependancy(start + "->" + chain(links)));
    }
    return in;
  }

  // One schema of `width` names a0 .. aK that Z gains one at a time
  // through the schemas {ai, p, ai+1} of ai, p -> ai+1, with ai+1 -> ai and
  // now and then a jump ai -> aj inside the wide schema, and a0, p -> aK in
  // no schema. The wide schema comes first or last: it is visited once
  // after the walk along the small ones, or again for every name gained.
  // Half of the time one link's schema is dropped.
  input wideSchema(int width) {
    input in;
    const auto name = [](int i) { return "a" + std::to_string(i); };
    const bool last = chance(50);
    std::string all;
    for (int i = 0; i < width; ++i) all += (i ? "," : "") + name(i);
    if (!last) in.D.push(set<std::string>(all));
    const int dropped = chance(50) ? below(width - 1) : -1;
    for (int i = 0; i + 1 < width; ++i) {
      in.F.push(dependancy(name(i) + ",p->" + name(i + 1)));
      if (i != dropped) in.D.push(set<std::string>(name(i) + ",p," + name(i + 1)));
      in.F.push(dependancy(name(i + 1) + "->" + name(i)));
      if (chance(8)) in.F.push(dependancy(name(i) + "->" + name(between(i + 1, width - 1))));
    }
    if (last) in.D.push(set<std::string>(all));
    in.F.push(dependancy(name(0) + ",p->" + name(width - 1)));
    return in;
  }

  // `count` left sides over `names` names, each with up to `most`
  // dependencies and, as synthesis makes them, the schema of its names
  // after the schema of the left side before it, so that the schema a
  // dependency lies in is the last one that held one or one soon after.
  // Some schemas hold a left side only, some come after the next one, and
  // half of the time one schema is left out.
  input inOrder(int count, int names, int most) {
    input in;
    const auto name = [&] { return "n" + std::to_string(below(names)); };
    const int dropped = chance(50) ? below(count) : -1;
    std::vector<set<std::string>> held;  // a schema that waits for the next
    for (int i = 0; i < count; ++i) {
      set<std::string> left(name());
      if (chance(60)) left.push(name());
      set<std::string> schema = left;
      for (int k = between(0, most); k > 0; --k) {
        const set<std::string> right(name());
        in.F.push(dependancy(left, right));
        schema = schema + right;
      }
      if (i == dropped) continue;
      if (held.empty() && chance(5)) {
        held.push_back(schema);
        continue;
      }
      in.D.push(schema);
      for (const set<std::string>& later : held) in.D.push(later);
      held.clear();
    }
    for (const set<std::string>& later : held) in.D.push(later);
    return in;
  }

  // Schemas in no order: `hubs` names each with dependencies hub -> y
  // into a schema of the hub and `width` names or so (as synthesis makes
  // them, the schema of a left side holds all of its right sides), and
  // small schemas of two-name left sides, all of them shuffled, so that the
  // schema a dependency lies in is nowhere near the one before. Many hub
  // schemas are too large for the pair budget; their names repeat among
  // them. Half of the time one schema is left out.
  input anyOrder(int hubs, int width, int small, int names) {
    input in;
    const auto name = [&] { return "n" + std::to_string(below(names)); };
    std::vector<set<std::string>> schemas;
    for (int h = 0; h < hubs; ++h) {
      const std::string hub = "h" + std::to_string(h);
      set<std::string> schema(hub);
      for (int k = between(width / 2, width); k > 0; --k) schema.push(name());
      for (int k = between(1, 3); k > 0; --k)
        in.F.push(
            dependancy(set<std::string>(hub), set<std::string>(schema[below(schema.getN())])));
      schemas.push_back(schema);
      if (chance(30)) {
        // hub -> another hub, inside a pair schema.
        const dependancy d(hub + "->h" + std::to_string(below(hubs)));
        in.F.push(d);
        schemas.push_back(d.getA() + d.getB());
      }
    }
    for (int i = 0; i < small; ++i) {
      set<std::string> left(name());
      left.push(chance(20) ? "h" + std::to_string(below(hubs)) : name());
      set<std::string> schema = left;
      for (int k = between(1, 2); k > 0; --k) {
        const set<std::string> right(name());
        in.F.push(dependancy(left, right));
        schema = schema + right;
      }
      schemas.push_back(schema);
    }
    std::shuffle(schemas.begin(), schemas.end(), rng);
    const int dropped = chance(50) ? below(static_cast<int>(schemas.size())) : -1;
    for (int i = 0; i < static_cast<int>(schemas.size()); ++i)
      if (i != dropped) in.D.push(schemas[static_cast<std::size_t>(i)]);
    return in;
  }

  // A chain c0 -> c1 -> ... of `links` one-name dependencies, a schema per
  // link, listed forwards, with jumps ci -> ci+2 in no schema, entered
  // through c0 from `stars` names ai (ai -> c0 inside {ai, c0}) that each
  // ask for a name far down the chain. Listed forwards, each growth from a
  // link or a star walked the rest of the chain again. Half of the time
  // one link's schema is left out.
  input enteredChain(int stars, int links) {
    input in;
    const auto c = [](int j) { return "c" + std::to_string(j); };
    const int dropped = chance(50) ? below(links) : -1;
    for (int i = 0; i < stars; ++i) in.D.push(set<std::string>("a" + std::to_string(i) + ",c0"));
    for (int j = 0; j < links; ++j)
      if (j != dropped) in.D.push(set<std::string>(c(j) + "," + c(j + 1)));
    for (int i = 0; i < stars; ++i) in.F.push(dependancy("a" + std::to_string(i) + "->c0"));
    for (int j = 0; j < links; ++j) in.F.push(dependancy(c(j) + "->" + c(j + 1)));
    for (int j = 0; j + 2 <= links; ++j)
      if (chance(50)) in.F.push(dependancy(c(j) + "->" + c(j + 2)));
    for (int i = 0; i < stars; ++i)
      in.F.push(dependancy("a" + std::to_string(i) + "->" + c(between(links / 2, links))));
    return in;
  }

 private:
  // a -> b with the schema {a, b} kept at the given odds.
  void link(input& in, const std::string& a, const std::string& b, int keepPercent) {
    in.F.push(dependancy(a + "->" + b));
    if (chance(keepPercent)) in.D.push(set<std::string>(a + "," + b));
  }

  // `count` dependencies over pool, as a synthesis would make them: one or
  // two names on the left, one or two on the right, each with the schema of
  // its names kept at the given odds; and a few schemas that link names.
  void synthesise(input& in, const std::vector<std::string>& pool, int count, int keepPercent) {
    const auto pick = [&] {
      return pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
    };
    for (int i = 0; i < count; ++i) {
      set<std::string> left(pick()), right(pick());
      if (chance(30)) left.push(pick());
      if (chance(20)) right.push(pick());
      const dependancy d(left, right);
      in.F.push(d);
      if (chance(keepPercent)) in.D.push(left + right);
    }
    for (int i = 0; i < 3; ++i) in.D.push(set<std::string>(pick() + "," + pick()));
  }

  std::mt19937 rng;
};

#endif  // FDPRESERVE_TESTS_SHAPES_H
