// Interning of attribute names to dense ids 0, 1, ... in the order they are
// first given, in one open-addressing table. The names are not copied: the
// bytes they point to must outlive the table.
//
// A slot is 16 bytes: a name of up to inlineLength bytes lies in the slot
// itself (its bytes, zero-padded, and its length), so that looking it up
// reads one slot and compares two numbers; a longer name's slot holds its
// hash and the number of its view among the long names, and its bytes are
// compared only when the hashes agree. A view of every name is kept only
// when asked for: inputs of a million short names would otherwise hold 16
// bytes a name, and the copies left by its doublings, for nothing.
#ifndef FDPRESERVE_NAME_TABLE_H
#define FDPRESERVE_NAME_TABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/allocation.h"
#include "base/ids.h"
#include "base/intrinsics.h"
#include "base/probe.h"

class nameTable {
 public:
  // Names of up to this many bytes are held inline.
  static constexpr std::size_t inlineLength = 8;

  // keepsNames: every name's view is kept, for nameOf and takeNames.
  explicit nameTable(bool keepsNames = true) : keepsAll(keepsNames) {}

  // The id of name, a new one (the number of names so far) when it is new.
  int idOf(std::string_view name) { return idOfWithin(name, name.data() + name.size()); }
  // The same, where the bytes from name's start up to readable may be read
  // (reading a whole word at once is faster than reading the name's bytes).
  // REQUIRES: readable >= name.data() + name.size()
  FDPRESERVE_ALWAYS_INLINE int idOfWithin(std::string_view name, const char* readable) {
    const std::size_t n = name.size();
    if (n > inlineLength) return idOfLong(name);
    const std::uint64_t word = shortWord(name.data(), n, readable);
    const auto length = static_cast<std::uint32_t>(n + 1);
    slot& s = slots[probe(place(word, length), mask, [&](std::size_t i) {
      return (slots[i].word == word && slots[i].length == length) || slots[i].length == emptyMark;
    })];
    if (s.length == emptyMark) return added(s, word, length, name);
    return s.id;
  }
  // The number of distinct names so far.
  int size() const { return count; }
  // The name of id, as it was first given.
  // REQUIRES: the names are kept and not taken
  std::string_view nameOf(int id) const { return names[at(id)]; }
  // The names by id, as they were first given, moved out of the table.
  // REQUIRES: the names are kept; the table is not asked again
  std::vector<std::string_view> takeNames() { return std::move(names); }

 private:
  // The page keeps every name's view: its inputs are small, and its code
  // is kept small.
#ifdef __EMSCRIPTEN__
  static constexpr bool allKept = true;
#else
  static constexpr bool allKept = false;
#endif
  // An empty slot is all zero, so that a table is zeroed memory. An
  // inline name's slot holds its length plus one; a long name's slot
  // longMark plus the number of its view in longNames (longMark alone
  // where allKept, its view found by its id); there are fewer long names
  // than ids, so that the sum stays below 2^32.
  static constexpr std::uint32_t longMark = inlineLength + 2;
  static constexpr std::uint32_t emptyMark = 0;  // the length of an empty slot
  struct slot {
    std::uint64_t word;    // an inline name's bytes, or a long name's hash
    std::uint32_t length;  // an inline name's length + 1, longMark + k or emptyMark
    int id;
  };

  // The n bytes at p in a word, in memory order, the rest zero.
  static std::uint64_t shortWord(const char* p, std::size_t n, const char* readable) {
    std::uint64_t word = 0;
    if (readable - p >= 8) {
      std::memcpy(&word, p, 8);
      return word & keptBytes(n);
    }
    std::memcpy(&word, p, n);
    return word;
  }
  // The mask that keeps the first n bytes of a word in memory order.
  static std::uint64_t keptBytes(std::size_t n) {
    static constexpr unsigned char ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint64_t kept;
    std::memcpy(&kept, ones + 8 - n, 8);
    return kept;
  }
  // A hash of a name longer than a word: its two end words and every
  // whole word between them.
  static std::uint64_t longHash(std::string_view name) {
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t head, tail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    std::uint64_t h = head * 0x9e3779b97f4a7c15ULL ^ (tail + n) * 0xc2b2ae3d27d4eb4fULL;
    for (std::size_t i = 8; i + 8 < n; i += 8) {
      std::uint64_t middle;
      std::memcpy(&middle, p + i, 8);
      h = mix(h ^ middle);
    }
    return h ^ h >> 29;
  }
  int idOfLong(std::string_view name) {
    const std::uint64_t hash = longHash(name);
    slot& s = slots[probe(place(hash, longMark), mask, [&](std::size_t i) {
      const slot& t = slots[i];
      return t.length == emptyMark ||
             (t.word == hash && t.length >= longMark && sameBytes(longName(t), name));
    })];
    if (s.length != emptyMark) return s.id;
    if constexpr (allKept) return added(s, hash, longMark, name);
    longNames.push_back(name);
    return added(s, hash, longMark + static_cast<std::uint32_t>(longNames.size() - 1), name);
  }
  std::string_view longName(const slot& s) const {
    if constexpr (allKept) return names[at(s.id)];
    return longNames[s.length - longMark];
  }
  static bool sameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
  }
  // The first slot to probe: the high bits of a product, which depend on
  // every bit of the word and the length.
  std::size_t place(std::uint64_t word, std::uint32_t length) const {
    return static_cast<std::size_t>(((word ^ length) * 0x9e3779b97f4a7c15ULL) >> shift);
  }
  // The first slot to probe for the name held in s.
  std::size_t home(const slot& s) const {
    if constexpr (allKept) return place(s.word, s.length);
    return place(s.word, s.length < longMark ? s.length : longMark);
  }

  int added(slot& s, std::uint64_t word, std::uint32_t length, std::string_view name) {
    s = {word, length, count};
    if (allKept || keepsAll) names.push_back(name);
    ++count;
    // At most half the slots full, so that a probe ends soon.
    if (2 * static_cast<std::size_t>(count) > slots.size()) grow();
    return count - 1;
  }

  // The slots in zeroed memory, handed back once outgrown: a million
  // names would otherwise keep each smaller table beside the last.
  using slotArray = zeroedArray<slot>;

  void grow() {
    slotArray old(2 * slots.size());
    old.swap(slots);
    mask = slots.size() - 1;
    --shift;
    for (std::size_t i = 0; i < old.size(); ++i) {
      const slot& s = old[i];
      if (s.length != emptyMark)
        slots[probe(home(s), mask, [&](std::size_t k) { return slots[k].length == emptyMark; })] =
            s;
    }
  }

  static constexpr std::size_t firstSlots = 64;
  slotArray slots = slotArray(firstSlots);
  std::size_t mask = firstSlots - 1;
  int shift = 64 - 6;  // 64 - log2(slots)
  int count = 0;       // the names so far
  bool keepsAll;
  std::vector<std::string_view> names;      // by id, when kept
  std::vector<std::string_view> longNames;  // the names longer than inlineLength, by first use
};

#endif  // FDPRESERVE_NAME_TABLE_H
