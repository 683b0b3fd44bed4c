// The primitives that every part of the analysis shares, written once.
// Names, schemas, dependencies and kept rows are numbered by dense ids
// 0, 1, ... of type int; the sentinels below stand for "none" wherever an
// id may be missing. On top of the ids:
//  - stampSet: a set of ids below a fixed bound, cleared in constant time;
//  - idLists: lists of ids stored back to back, built by count, prefix sum
//    and fill in idListsBuilder, with invert();
//  - unionOf: the union of two sorted id lists, made in a reused buffer;
//  - bitRows: sets of ids as rows of bits, within a budget of words;
//  - the hash (hash.h).
#ifndef FDPRESERVE_IDS_H
#define FDPRESERVE_IDS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/allocation.h"
#include "base/hash.h"
#include "base/intrinsics.h"

// No id: an empty slot, no row, no schema.
constexpr int noId = -1;
// A row that cannot be had now: its set is being computed, or the budget
// of rows is spent.
constexpr int noRowLeft = -2;

inline std::size_t at(int id) { return static_cast<std::size_t>(id); }

// A set of ids below the bound given at construction. clear() takes
// constant time: a member is an id whose stamp equals the current one, and
// clear() moves to the next stamp. When the stamps wrap around, every
// stamp is reset, so a stamp left from 2^bits clears ago never reads as
// current. Stamp is a parameter so that the tests can cross the wrap.
template <typename Stamp>
class basicStampSet {
 public:
  explicit basicStampSet(std::size_t bound = 0) : stamp(bound, 0) {}
  void clear() {
    if (++current == 0) {
      std::fill(stamp.begin(), stamp.end(), Stamp{0});
      current = 1;
    }
  }
  bool has(int id) const { return stamp[at(id)] == current; }
  // Adds id; true when it was not a member before.
  bool add(int id) {
    Stamp& s = stamp[at(id)];
    if (s == current) return false;
    s = current;
    return true;
  }
  void remove(int id) { stamp[at(id)] = 0; }
  // The bound given at construction.
  std::size_t size() const { return stamp.size(); }

 private:
  std::vector<Stamp> stamp;
  Stamp current = 1;
};
using stampSet = basicStampSet<std::uint32_t>;

// Lists of ids stored back to back: list i is items[start[i] .. start[i+1]).
struct idLists {
  std::vector<std::uint32_t> start{0};
  std::vector<int> items;

  std::size_t size() const { return start.size() - 1; }
  const int* begin(std::size_t i) const { return items.data() + start[i]; }
  const int* end(std::size_t i) const { return items.data() + start[i + 1]; }
  std::size_t length(std::size_t i) const { return start[i + 1] - start[i]; }
  // Closes the list being appended to.
  void close() { start.push_back(static_cast<std::uint32_t>(items.size())); }
};

// Builds lists 0 .. lists-1 in two walks over the same items: count(list)
// once for every item, then fill(list, item) for the same items in the
// order they are to lie in their lists, then take().
class idListsBuilder {
 public:
  explicit idListsBuilder(std::size_t lists) { out.start.assign(lists + 1, 0); }
  void count(int list) { ++out.start[at(list) + 1]; }
  // Ends the counting: the lists get their places.
  void place() {
    for (std::size_t i = 1; i < out.start.size(); ++i) out.start[i] += out.start[i - 1];
    out.items.resize(out.start.back());
    next.assign(out.start.begin(), out.start.end() - 1);
  }
  void fill(int list, int item) { out.items[next[at(list)]++] = item; }
  // REQUIRES: every counted item was filled.
  idLists take() {
    next = std::vector<std::uint32_t>();
    return std::move(out);
  }

 private:
  idLists out;
  std::vector<std::uint32_t> next;  // per list, where its next item goes
};

// Makes both the union of the sorted distinct ids [a, aEnd) and [b, bEnd),
// sorted; both is a buffer that keeps its room from call to call.
inline void unionOf(const int* a, const int* aEnd, const int* b, const int* bEnd,
                    std::vector<int>& both) {
  both.clear();
  std::set_union(a, aEnd, b, bEnd, std::back_inserter(both));
}

// For each id below bound, the numbers of the lists of source that hold it,
// ascending (a list that holds an id twice is named twice).
// REQUIRES: every id of source lies in [0, bound).
idLists invert(const idLists& source, int bound);

// Sets of ids below a bound as rows of bits, allocated on demand within a
// fixed budget of 64-bit words for all rows together. Rows are numbered
// 0, 1, ... in the order they are added and are never removed. They lie in
// zeroed blocks, each of twice the rows of the one before (and no more
// than the budget has left): a row never moves, and a block is never
// copied into a larger one, so that the rows cost no more than they hold
// and the last block's room, never twice what they hold while they grow
// (the page's build, whose inputs are small, keeps them in one vector).
class bitRows {
 public:
  bitRows(int bound, std::size_t budgetWords)
      : words((static_cast<std::size_t>(bound) + 63) / 64), budget(budgetWords) {}
  // The number of a new empty row, or noRowLeft when it would not fit.
  int add();
  void set(int row, int id) { rowAt(row)[at(id) / 64] |= std::uint64_t{1} << (at(id) % 64); }
  // Makes the row's words those of from, as many as a row has.
  void setWords(int row, const std::uint64_t* from) { std::copy(from, from + words, rowAt(row)); }
  bool has(int row, int id) const { return (rowAt(row)[at(id) / 64] >> (at(id) % 64)) & 1; }
  // The row's words: bit i % 64 of word i / 64 is id i.
  const std::uint64_t* bitsOf(int row) const { return rowAt(row); }
  // Calls f(id) for every id of the row, ascending.
  template <typename F>
  void forEach(int row, F f) const {
    const std::uint64_t* word = bitsOf(row);
    for (std::size_t k = 0; k < words; ++k)
      forEachSetBit(word[k], 64 * k, [&](std::size_t id) { f(static_cast<int>(id)); });
  }

 private:
  std::size_t words;   // per row
  std::size_t budget;  // words in all rows together
#ifdef __EMSCRIPTEN__
  // The page's inputs are small: its rows lie in one vector, which keeps
  // its code small.
  std::vector<std::uint64_t> bits;
  std::size_t rows = 0;
  std::uint64_t* rowAt(int row) { return bits.data() + at(row) * words; }
  const std::uint64_t* rowAt(int row) const { return bits.data() + at(row) * words; }
#else
  std::vector<std::uint64_t*> start;  // per row, its first word
  std::vector<zeroedArray<std::uint64_t> > blocks;
  std::size_t blockRows = 0;  // the rows of the last block
  std::size_t freeRows = 0;   // those of them not added yet
  std::uint64_t* rowAt(int row) const { return start[at(row)]; }
#endif
};

#endif  // FDPRESERVE_IDS_H
