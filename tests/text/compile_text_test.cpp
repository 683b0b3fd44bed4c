// The one-pass compiler against a plain reading of the same text by the
// rules of input_format.h (forEachLine, classify, forEachName and a map),
// with every line moved across the scanner's 16- and 64-byte blocks: each
// separator, CR, arrow half and name end falls on each side of a block
// edge, and on the padded last block; with the counts and the bounds that
// the lists are made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/heap_room.h"
#include "test_util.h"
#include "text/compiled.h"
#include "text/input_format.h"
#include "text/name_table.h"
#include "text/scan_text.h"

namespace {

using namespace std::string_literals;

std::vector<std::vector<int>> listsOf(const idLists& lists) {
  std::vector<std::vector<int>> out;
  for (std::size_t i = 0; i < lists.size(); ++i) out.emplace_back(lists.begin(i), lists.end(i));
  return out;
}

// The lists as written, from the places' lists and the compiled ones.
std::vector<std::vector<int>> writtenOf(const writtenLists& asWritten,
                                        const idLists& compiledLists) {
  std::vector<std::vector<int>> out;
  std::vector<int> buffer;
  for (std::size_t i = 0; i < compiledLists.size(); ++i) {
    const idSpan l = listAsWritten(asWritten, compiledLists, i, buffer);
    out.emplace_back(l.begin(), l.end());
  }
  return out;
}

std::vector<std::size_t> numbersOf(const lineNumbers& lines) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(lines[i]);
  return out;
}

#ifndef __EMSCRIPTEN__
std::vector<std::size_t> numbersOf(const lineSequence& lines) {
  std::vector<std::size_t> out;
  lineSequence::reader in(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(in.next());
  return out;
}
#endif

// What compileText must give, from the reference readers.
struct expected {
  std::vector<std::string> names;
  std::vector<std::vector<int>> schemas, lefts, rights;  // as written
  std::vector<std::size_t> schemaLines, dependencyLines;
};

expected readPlainly(std::string_view text) {
  expected e;
  std::map<std::string, int> ids;
  const auto list = [&](std::string_view names) {
    std::vector<int> out;
    forEachName(names, [&](std::string_view n) {
      const auto it = ids.emplace(std::string(n), static_cast<int>(ids.size()));
      if (it.second) e.names.emplace_back(n);
      out.push_back(it.first->second);
    });
    return out;
  };
  std::size_t number = 0;
  forEachLine(withoutByteOrderMark(text), [&](std::string_view line) {
    ++number;
    const classified k = classify(line);
    if (k.kind == lineKind::schema) {
      e.schemas.push_back(list(line));
      e.schemaLines.push_back(number);
    } else if (k.kind == lineKind::dependency) {
      e.lefts.push_back(list(line.substr(0, k.arrow)));
      e.rights.push_back(list(line.substr(k.arrow + 2)));
      e.dependencyLines.push_back(number);
    }
  });
  return e;
}

std::vector<std::vector<int>> sortedDistinct(std::vector<std::vector<int>> lists) {
  for (std::vector<int>& l : lists) {
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
  }
  return lists;
}

std::size_t total(const std::vector<std::vector<int>>& lists) {
  std::size_t n = 0;
  for (const std::vector<int>& l : lists) n += l.size();
  return n;
}

void expectAsRead(const std::string& text) {
  SCOPED_TRACE("text \"" + visible(text) + "\"");
  const expected e = readPlainly(text);
  textPlaces places;
  const compiled noted = compileText(text, &places);
  const compiled plain = compileText(text);
  const std::vector<std::string_view> names = nameViews(places);
  ASSERT_EQ(std::vector<std::string>(names.begin(), names.end()), e.names);
  ASSERT_EQ(writtenOf(places.schemasAsWritten, noted.schemas), e.schemas);
  ASSERT_EQ(writtenOf(places.leftsAsWritten, noted.lefts), e.lefts);
  ASSERT_EQ(writtenOf(places.rightsAsWritten, noted.rights), e.rights);
  // Only the lists that are not their own sorted distinct form are held.
  for (const auto& [asWritten, lists] : {std::pair(&places.schemasAsWritten, &e.schemas),
                                         std::pair(&places.leftsAsWritten, &e.lefts),
                                         std::pair(&places.rightsAsWritten, &e.rights)}) {
    std::size_t unsorted = 0;
    for (const std::vector<int>& l : *lists) unsorted += sortedDistinct({l})[0] == l ? 0 : 1;
    ASSERT_EQ(asWritten->held(), unsorted);
  }
  ASSERT_EQ(numbersOf(places.schemaLines), e.schemaLines);
  ASSERT_EQ(numbersOf(places.dependencyLines), e.dependencyLines);
  // Lines equal as written hash alike: the repeats of the explanation are
  // looked for among equal hashes only.
  ASSERT_EQ(places.schemaHashes.size(), e.schemas.size());
  ASSERT_EQ(places.dependencyHashes.size(), e.lefts.size());
  std::map<std::vector<int>, std::uint64_t> schemaHash;
  for (std::size_t i = 0; i < e.schemas.size(); ++i)
    ASSERT_EQ(schemaHash.emplace(e.schemas[i], places.schemaHashes[i]).first->second,
              places.schemaHashes[i])
        << "schema " << i;
  std::map<std::pair<std::vector<int>, std::vector<int>>, std::uint64_t> dependencyHash;
  for (std::size_t i = 0; i < e.lefts.size(); ++i)
    ASSERT_EQ(dependencyHash.emplace(std::pair(e.lefts[i], e.rights[i]), places.dependencyHashes[i])
                  .first->second,
              places.dependencyHashes[i])
        << "dependency " << i;
  for (const compiled* c : {&noted, &plain}) {
    ASSERT_EQ(c->names, static_cast<int>(e.names.size()));
    ASSERT_EQ(listsOf(c->schemas), sortedDistinct(e.schemas));
    ASSERT_EQ(listsOf(c->lefts), sortedDistinct(e.lefts));
    ASSERT_EQ(listsOf(c->rights), sortedDistinct(e.rights));
  }
  const listCounts n = countLists(withoutByteOrderMark(text));
  ASSERT_EQ(n.schemas, e.schemas.size());
  ASSERT_EQ(n.dependencies, e.lefts.size());
  ASSERT_EQ(n.schemaNames, total(e.schemas));
  ASSERT_EQ(n.leftNames, total(e.lefts));
  ASSERT_EQ(n.rightNames, total(e.rights));
  // The plain compile's room: exact for the dependencies and right sides;
  // every other line a schema, every comma outside right sides counted
  // for both schemas and left sides.
  const std::string_view body = withoutByteOrderMark(text);
  const std::size_t lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) +
                            (!body.empty() && body.back() != '\n' ? 1 : 0);
  const std::size_t outside = n.schemaNames - n.schemas + n.leftNames - n.dependencies;
  const listCounts b = boundLists(body);
  ASSERT_EQ(b.dependencies, n.dependencies);
  ASSERT_EQ(b.rightNames, n.rightNames);
  ASSERT_EQ(b.schemas, lines - n.dependencies);
  ASSERT_EQ(b.schemaNames, outside + b.schemas);
  ASSERT_EQ(b.leftNames, outside + b.dependencies);
}

// A schema of count names a0, a1, ..., with a0 again at its end: count + 1
// names, sorted by insertion up to 16; beyond, by insertion while it moves
// at most two ids per id, by std::sort once it would move more.
std::string longSchema(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += "a" + std::to_string(i) + ", ";
  return line + "a0\n";
}

// The same names backwards, a(count - 1) again at the end: after
// longSchema, ids that only std::sort puts in order.
std::string backwardsSchema(int count) {
  std::string line;
  for (int i = count - 1; i >= 0; --i) line += "a" + std::to_string(i) + ", ";
  return line + "a" + std::to_string(count - 1) + "\n";
}

TEST(CompileText, LinesAcrossBlockEdges) {
  const std::string bodies[] = {
      "a,b\r\nc -> d\r\n",
      "abcdefgh, abcdefghi -> abcdefgh, abcdefg\nabcdefghi,abcdefgh\n",  // 8 bytes inline, 9 not
      "A->B->C, D\nA-->B\n->,->\n-->->\n",                               // the first "->" splits
      "x-\r\n>y,z\nx-,>\n- >\n",                                         // no arrow across lines
      "  , ,\n,\n ->  \n\n\r\n\r\r\n",                                   // empty names and lines
      " a b , a  b ,a b\n",                                              // inner spaces stay
      "a\0,b\n\0->\0\0\n"s,                                              // zero bytes are no ends
      "\xEF\xBB\xBF"
      "a,b\n",  // a mark past the start is a name's
      longSchema(15) + longSchema(16) + "a3, a1, a2, a1 -> a5, a4, a5\n",  // sorted two ways
      // long lists: two new names before the known ones, then backwards
      longSchema(40) + "b1, b2, " + longSchema(40) + "b3 -> b2, b1, " + backwardsSchema(40),
      // places of two bytes in a list as written, past 128 names
      longSchema(130) + backwardsSchema(200),
      // dependencies 1, 2 and 201 lines apart: a line's distance from the
      // one before in one byte, then in two
      "a -> b\nb -> c\nq\n" +
          [] {
            std::string lines;
            for (int i = 0; i < 198; ++i) lines += "c, d" + std::to_string(i) + "\n";
            return lines;
          }() +
          "a -> c\n",
      "a,b\r",  // a last CR is kept
      "a -> b",
      "a, b\r\n-",
  };
  for (const std::string& body : bodies)
    for (std::size_t shift = 0; shift <= 130; ++shift) {
      // An ignored line of shift - 1 bytes (none at 0), or as many blanks
      // before the first name: both move every byte of body.
      expectAsRead((shift == 0 ? "" : std::string(shift - 1, 'x') + "\n") + body);
      expectAsRead(std::string(shift, ' ') + body);
    }  // Dependencies 20,000 lines apart: a distance of three bytes.
  expectAsRead("a -> b\n" + std::string(19999, '\n') + "b -> a\n");
}

TEST(CompileText, ByteOrderMarkBeforeBlocks) {
  const std::string mark = "\xEF\xBB\xBF";
  for (std::size_t shift = 0; shift <= 70; ++shift)
    for (const std::string& body : {"a,b\n"s, "a -> b\r\n"s, mark + "a,b\n", "\r\n"s, ""s})
      expectAsRead(mark + std::string(shift, ' ') + body);
  expectAsRead(mark);
  expectAsRead(mark.substr(0, 2) + ",b\n");
}

TEST(CompileText, ManyNamesGrowTheTable) {
  // Names of 1 to 12 bytes, thousands of them, so that the table grows
  // several times with inline and long names in it; repeated in a second
  // round in another order.
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 5000; ++i) {
      const int k = round == 0 ? i : (i * 7919) % 5000;
      const std::string name =
          std::string(static_cast<std::size_t>(k % 8), 'n') + std::to_string(k);
      text += name + (k % 3 == 0 ? " -> " : ", ") + "x" + std::to_string(k % 97) + "\n";
    }
  expectAsRead(text);
  expectAsRead(text.substr(0, text.size() - 1));
  // A text past the heap room's inputs, by an ignored line, whose names'
  // room is reserved from the count of names written.
  expectAsRead(text + std::string(heapRoomLargestInput, 'z') + "\n");
}

TEST(CompileText, HeldListsOfEveryLength) {
  // Lists written backwards, so that each is held, mixed with lists in
  // order within the same words of 64 lists: 191 names take 254 bytes of
  // places, 192 take 256, past writtenLists::longList, and longer ones
  // lie between short ones.
  const std::size_t lengths[] = {2, 1, 191, 3, 192, 300, 2, 0, 254, 5, 1000, 4};
  std::string text;
  for (std::size_t line = 0; line < 300; ++line) {
    const std::size_t n = lengths[line % std::size(lengths)] + line % 2;
    std::string names;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t name = line % 5 == 0 ? k : n - k;
      names += (k > 0 ? ", n" : "n") + std::to_string(name);
    }
    text += line % 3 == 0 ? "x, y\n" : "";
    text += line % 4 == 1 ? names + " -> " + names + "\n" : names + ", z\n";
  }
  expectAsRead(text);
}

TEST(CompileText, RandomTexts) {
  std::mt19937 random(15);
  const char* const pieces[] = {"A",  "B",  " ", ",",        "->",        "-",    ">",
                                "\r", "\n", "a", "abcdefgh", "abcdefghi", "\r\n", "\0"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < length; ++i) {
      const int p = std::uniform_int_distribution<int>(0, 13)(random);
      text += p == 13 ? std::string(1, '\0') : std::string(pieces[p]);
    }
    expectAsRead(text);
  }
}

}  // namespace
