// The packed lists of the outcomes give back every number and list put
// into them, in order, across the boundaries of their blocks, where a
// number may start in a block's last bytes and end in the next one, held
// in memory or spilled to a file and read back through a few pages; the
// details keep every number whole once one needs more than 32 bits; the
// kept groups come back whole in the order of their derivation.
#include "explain/outcomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "base/ids.h"
#include "explain/outcomes_groups.h"

namespace {

// Where blocks lie: in memory, or spilled once past a block (their whole
// blocks at once, then each once full) or from the first block of a few
// bytes, read back through fewer pages than they take.
struct store {
  const char* name;
  bool spills;
  std::size_t keep;
  unsigned bits;
  std::size_t pages;
};
const store stores[] = {
    {"in memory", false, 0, 20, 0},
    {"spilled past a block, two pages", true, std::size_t{1} << 20, 20, 2},
    {"blocks of 64 bytes spilled from the first, four pages", true, 0, 6, 4},
};

void checkGivesBack(const store& form) {
  SCOPED_TRACE(form.name);
  std::mt19937 rng(7);
  packedIds packed;
  if (form.spills) packed.spillPast(form.keep, form.bits, form.pages);
  // Each item: a number, or an ascending list of ids, with repeats.
  struct item {
    std::size_t place;
    bool isList;
    std::size_t number;
    std::vector<int> ids;
  };
  std::vector<item> items;
  const std::size_t block = std::size_t{1} << form.bits;
  // Numbers of 1 to 9 bytes and lists, until the bytes fill three blocks;
  // before the end of block b, zeros of one byte each up to 2b + 1 bytes
  // before it, where a number of 9 bytes follows.
  while (packed.size() < 3 * block + 100) {
    const std::size_t b = packed.size() / block, end = (b + 1) * block;
    const std::size_t nine = end - 2 * b - 1;
    if (packed.size() + 40 > nine && packed.size() <= nine) {
      for (; packed.size() < nine; items.push_back({packed.size() - 1, false, 0, {}}))
        packed.put(0);
      items.push_back({packed.size(), false, std::size_t{1} << 62, {}});
      packed.put(items.back().number);
      continue;
    }
    item i{packed.size(), rng() % 2 == 0, 0, {}};
    if (i.isList) {
      i.ids.resize(rng() % 6);
      for (int& id : i.ids) id = static_cast<int>(rng() % 2000000);
      std::sort(i.ids.begin(), i.ids.end());
      packed.putList(i.ids);
    } else {
      i.number = static_cast<std::size_t>(rng()) >> (rng() % 32);
      if (rng() % 5 == 0)
        i.number = static_cast<std::size_t>(static_cast<std::uint64_t>(i.number) << 31);
      packed.put(i.number);
    }
    items.push_back(i);
  }
  std::size_t at = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const item& i = items[k];
    ASSERT_EQ(at, i.place) << "item " << k;
    if (i.isList) {
      std::vector<int> got;
      packed.getList(at, [&](int id) { got.push_back(id); });
      ASSERT_EQ(got, i.ids) << "list " << k << " at byte " << i.place;
    } else {
      ASSERT_EQ(packed.get(at), i.number) << "number " << k << " at byte " << i.place;
    }
  }
  EXPECT_EQ(at, packed.size());
  // Again, with up to five numbers in a row read at once, within a block
  // or across the end of one.
  at = 0;
  for (std::size_t k = 0; k < items.size();) {
    if (items[k].isList) {
      packed.getList(at, [](int) {});
      ++k;
      continue;
    }
    std::size_t n = 0;
    while (n < 5 && k + n < items.size() && !items[k + n].isList) ++n;
    std::size_t next = k;
    packed.getEach(at, n, [&](std::size_t got) {
      ASSERT_EQ(got, items[next].number) << "number " << next << " read in a row";
      ++next;
    });
    ASSERT_EQ(next, k + n) << "numbers from " << k;
    k += n;
  }
  EXPECT_EQ(at, packed.size());
  // A store that spills holds in memory no more than its last block,
  // wherever the system gives a temporary file.
  if (std::FILE* const f = form.spills ? std::tmpfile() : nullptr) {
    std::fclose(f);
    EXPECT_GE(packed.spilled() + block, packed.size());
  }
}

TEST(PackedIds, GivesBackNumbersAndListsAcrossBlocks) {
  for (const store& form : stores) checkGivesBack(form);
}

// The details are 32 bits each until a number needs more: from then on
// every number is kept whole, those set before and after.
TEST(DetailNumbers, WidenOnceANumberNeedsMoreThan32Bits) {
  std::vector<std::uint64_t> numbers = {0, 1, 0xFFFFFFFFu, 12345};
  if (sizeof(std::size_t) > 4) numbers.push_back(std::uint64_t{1} << 40);
  numbers.push_back(99);
  detailNumbers detail;
  detail.zeros(numbers.size() + 1);
  bool wide = false;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    detail.set(i, static_cast<std::size_t>(numbers[i]));
    wide = wide || numbers[i] > detailNumbers::narrowLimit;
    EXPECT_EQ(detail.isWide(), wide) << "after number " << i;
    for (std::size_t j = 0; j <= i; ++j)
      ASSERT_EQ(detail[j], static_cast<std::size_t>(numbers[j]))
          << "number " << j << " after " << i;
  }
  EXPECT_EQ(detail[numbers.size()], 0u);
  detail.zeros(2);
  EXPECT_FALSE(detail.isWide());
  EXPECT_EQ(detail[1], 0u);
}

// Against a plain model: the groups stably sorted by their serving names
// (none first), each whole and in the order added, from details that they
// link until their derivations set them. The groups' dependencies lie
// among others whose details hold numbers that must stay as they are.
TEST(KeptGroups, GiveBackEachGroupInTheOrderOfDerivation) {
  std::mt19937 rng(11);
  const std::size_t dependencies = 3000;
  outcomes told;
  told.detail.zeros(dependencies);
  std::vector<int> unused(dependencies);
  for (std::size_t d = 0; d < dependencies; ++d) unused[d] = static_cast<int>(d);
  std::shuffle(unused.begin(), unused.end(), rng);
  keptGroups groups(told);
  struct group {
    std::vector<int> ids;
    int from;
  };
  std::vector<group> model;
  while (unused.size() > 100) {
    group made{{}, rng() % 3 == 0 ? noId : static_cast<int>(rng() % 6)};
    for (std::size_t k = 1 + rng() % (rng() % 10 == 0 ? 200 : 5); k > 0; --k) {
      made.ids.push_back(unused.back());
      unused.pop_back();
    }
    groups.add(made.ids.data(), made.ids.data() + made.ids.size(), made.from);
    model.push_back(made);
  }
  for (const int d : unused) told.detail.set(at(d), 7 * at(d) + 1);
  std::stable_sort(model.begin(), model.end(),
                   [](const group& a, const group& b) { return a.from < b.from; });
  groups.order();
  ASSERT_EQ(groups.size(), model.size());
  EXPECT_EQ(groups.dependencies(), dependencies - unused.size());
  for (std::size_t k = 0; k < model.size(); ++k) {
    const idSpan group = groups.of(k);
    EXPECT_EQ(std::vector<int>(group.first, group.last), model[k].ids) << "group " << k;
    EXPECT_EQ(groups.from(k), model[k].from) << "group " << k;
  }
  for (const int d : unused) EXPECT_EQ(told.detail[at(d)], 7 * at(d) + 1) << "dependency " << d;
}

}  // namespace
