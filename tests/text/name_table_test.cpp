// Interning against a plain map from name to its first-appearance number.
// The keys hold the two ends of a name, so the cases are names that agree
// in length and ends and differ only in the middle, at every length around
// the word sizes.
#include "text/name_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Interns every name in order and checks each id against the map, in a
// table that keeps every name's view and in one that keeps only those of
// the long names; the kept views are the names first given.
void checkAgainstMap(const std::vector<std::string>& names) {
  for (const bool keeps : {true, false}) {
    nameTable table(keeps);
    std::map<std::string, int> model;
    std::vector<std::string_view> first;
    for (std::size_t k = 0; k < names.size(); ++k) {
      const auto [it, added] = model.emplace(names[k], static_cast<int>(model.size()));
      if (added) first.push_back(names[k]);
      ASSERT_EQ(table.idOf(names[k]), it->second)
          << "name " << k << " of length " << names[k].size() << (keeps ? ", kept" : "");
    }
    EXPECT_EQ(table.size(), static_cast<int>(model.size()));
    if (keeps) {
      EXPECT_EQ(table.takeNames(), first);
    }
  }
}

TEST(NameTable, NamesThatDifferInOneByteGetTheirOwnIds) {
  // For each length, the name of x's and every name with one byte changed,
  // each twice: a byte that the key does not cover would merge two of them.
  std::vector<std::string> names;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string base(length, 'x');
    names.push_back(base);
    for (std::size_t at = 0; at < length; ++at)
      for (const char other : {'y', '\0', '\xF5'}) {
        std::string changed = base;
        changed[at] = other;
        names.push_back(changed);
        names.push_back(base);
        names.push_back(changed);
      }
  }
  checkAgainstMap(names);
}

TEST(NameTable, RandomNamesOverTwoLetters) {
  // Two letters and lengths up to 30 give many names with equal ends and
  // equal lengths; thousands of them make the table grow several times.
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> names;
    const std::size_t count = 1 + rng() % 5000;
    for (std::size_t k = 0; k < count; ++k) {
      std::string name(rng() % 31, 'a');
      for (char& ch : name) ch = rng() % 2 ? 'a' : 'b';
      names.push_back(name);
    }
    checkAgainstMap(names);
  }
}

TEST(NameTable, TablesOfManyNamesInBlocksOfTheSystem) {
  // 80,000 short and long names, some given twice: the table of 16-byte
  // slots, at most half full, doubles to 4 MiB, past the size from which
  // its blocks come from the system and are handed back
  // (base/allocation.h).
  std::vector<std::string> names;
  for (int k = 0; k < 40000; ++k) {
    names.push_back("n" + std::to_string(k));
    names.push_back("a long name " + std::to_string(k * 7));
    names.push_back("n" + std::to_string(k / 2));
  }
  checkAgainstMap(names);
}

TEST(NameTable, ViewsIntoOneTextKeepTheirIds) {
  // Views of equal bytes at different places are one name; a view's ids
  // do not depend on what lies past its end.
  const std::string text = "ab,abc,ab,abcdefghijklmnopq,abcdefghijklmnop,abcdefghijklmnopq";
  nameTable table;
  const std::string_view all(text);
  EXPECT_EQ(table.idOf(all.substr(0, 2)), 0);
  EXPECT_EQ(table.idOf(all.substr(3, 3)), 1);
  EXPECT_EQ(table.idOf(all.substr(7, 2)), 0);
  EXPECT_EQ(table.idOf(all.substr(10, 17)), 2);
  EXPECT_EQ(table.idOf(all.substr(28, 16)), 3);
  EXPECT_EQ(table.idOf(all.substr(45, 17)), 2);
  EXPECT_EQ(table.idOf(all.substr(3, 2)), 0);
  EXPECT_EQ(table.size(), 4);
}

TEST(NameTable, NamesReadAsWholeWordsWithinTheText) {
  // Every view of up to 12 bytes of a text over three bytes, interned with
  // the whole text readable: an inline name is read as a word that takes
  // in the bytes after it (which must not count), except within a word of
  // the text's end; 8 bytes are inline, 9 are not.
  std::mt19937 rng(3);
  std::string text(300, 'a');
  for (char& ch : text) ch = "ab\0"[rng() % 3];
  nameTable table;
  std::map<std::string, int> model;
  const char* const end = text.data() + text.size();
  for (std::size_t at = 0; at < text.size(); ++at)
    for (std::size_t length = 0; length <= 12 && at + length <= text.size(); ++length) {
      const std::string_view name(text.data() + at, length);
      const int expected =
          model.emplace(std::string(name), static_cast<int>(model.size())).first->second;
      ASSERT_EQ(table.idOfWithin(name, end), expected) << "at " << at << ", length " << length;
      ASSERT_EQ(table.nameOf(expected), name);
    }
  EXPECT_EQ(table.size(), static_cast<int>(model.size()));
}

}  // namespace
