// Linear probing and the doubling of a table against std::unordered_map fed
// the same random operations, with home places that collide on purpose so
// that probes run through clusters and wrap around the table's end.
#include "base/probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/hash.h"

namespace {

// A map from keys to values on probe and doubleTable, as the tool's tables
// are built: a slot with a free mark, at most half full.
class probedMap {
 public:
  explicit probedMap(std::uint64_t (*homeOf)(std::uint64_t)) : home(homeOf) {}
  // The value of key, or -1.
  int find(std::uint64_t key) const { return table[placeOf(key)].value; }
  // Sets key's value; true when key is new.
  bool put(std::uint64_t key, int value) {
    slot& s = table[placeOf(key)];
    const bool added = s.value < 0;
    s = {key, value};
    if (added && 2 * ++used > table.size()) {
      mask = 2 * table.size() - 1;
      doubleTable(
          table, [](const slot& t) { return t.value < 0; },
          [this](const slot& t) { return home(t.key); });
    }
    return added;
  }
  std::size_t size() const { return table.size(); }

 private:
  struct slot {
    std::uint64_t key = 0;
    int value = -1;
  };
  std::size_t placeOf(std::uint64_t key) const {
    return probe(home(key), mask,
                 [&](std::size_t i) { return table[i].value < 0 || table[i].key == key; });
  }
  std::uint64_t (*home)(std::uint64_t);
  std::vector<slot> table = std::vector<slot>(16);
  std::size_t mask = 15;
  std::size_t used = 0;
};

std::uint64_t mixed(std::uint64_t key) { return mix(key); }
// Four home places for all keys, the last ones of a small table: every probe
// runs through one long cluster that wraps.
std::uint64_t clustered(std::uint64_t key) { return ~std::uint64_t{0} - key % 4; }
// The home of every key is the same place.
std::uint64_t single(std::uint64_t) { return 7; }

TEST(Probe, MatchesUnorderedMapUnderRandomPutsAndFinds) {
  const struct {
    const char* name;
    std::uint64_t (*home)(std::uint64_t);
    unsigned keys;
  } cases[] = {{"mixed", mixed, 5000}, {"clustered", clustered, 400}, {"single", single, 200}};
  for (const auto& c : cases) {
    std::mt19937 rng(17);
    probedMap table(c.home);
    std::unordered_map<std::uint64_t, int> model;
    for (int step = 0; step < 20000; ++step) {
      const std::uint64_t key = rng() % c.keys;
      if (rng() % 2 == 0) {
        const int value = static_cast<int>(rng() % 1000);
        ASSERT_EQ(table.put(key, value), model.count(key) == 0) << c.name << ", step " << step;
        model[key] = value;
      } else {
        const auto found = model.find(key);
        ASSERT_EQ(table.find(key), found == model.end() ? -1 : found->second)
            << c.name << ", step " << step << ", key " << key;
      }
    }
    for (const auto& [key, value] : model) ASSERT_EQ(table.find(key), value) << c.name;
    EXPECT_GE(table.size(), 2 * model.size()) << c.name;
  }
}

TEST(Probe, TableSizeIsAPowerOfTwoAtMostHalfFull) {
  const struct {
    std::size_t most, size;
  } cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 64}, {1000, 2048}};
  for (const auto& c : cases) EXPECT_EQ(tableSizeFor(c.most), c.size) << "most " << c.most;
}

}  // namespace
