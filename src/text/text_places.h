// Where the compiled lists of a text come from, for telling a user about
// them: names, line numbers and the lists as written, each kept in little
// more room than the text they stand for, so that an explanation of a
// large input does not hold the text several times over.
#ifndef FDPRESERVE_TEXT_PLACES_H
#define FDPRESERVE_TEXT_PLACES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ids.h"

// A list of ids between two pointers.
struct idSpan {
  const int* first;
  const int* last;
  const int* begin() const { return first; }
  const int* end() const { return last; }
};

#ifdef __EMSCRIPTEN__
// Lists of ids as written, numbered 0, 1, ...: the page's build, whose
// inputs are small and whose code is kept small, holds each whole, behind
// the calls of the class below.
class writtenLists {
 public:
  std::size_t size() const { return lists.size(); }
  // Adds the list; false: there is nothing to place.
  bool add(const int* first, const int* last);
  void placeLast(const idLists&) {}
  idSpan of(const idLists&, std::size_t i, std::vector<int>&) const {
    return {lists.begin(i), lists.end(i)};
  }

 private:
  idLists lists;
};
#else
// Lists of ids as written, numbered 0, 1, ... beside compiled lists of the
// same numbers (sorted distinct ids). Most lists are written so: of those,
// only a bit says so. Each of the others is held as the places of its ids
// in its compiled list, 7 bits a byte, found by the bits, a count and a
// start for every 64 lists, and the bytes of each held list (a byte each
// below 255): a byte an id for lists of up to 128 names.
class writtenLists {
 public:
  std::size_t size() const { return count; }
  // Adds list size(), the ids [first, last) in the order written; true
  // when it is to be held, and then placeLast must follow, once its
  // compiled list is in.
  bool add(const int* first, const int* last);
  // Holds the last list added as the places of its ids in its compiled
  // list, the last of compiledLists.
  void placeLast(const idLists& compiledLists);
  // List i as written, where compiledLists are the compiled lists: in
  // them, or made in buffer.
  idSpan of(const idLists& compiledLists, std::size_t i, std::vector<int>& buffer) const {
    if ((bits[i / 64] >> (i % 64) & 1) == 0) return {compiledLists.begin(i), compiledLists.end(i)};
    return unpacked(compiledLists.begin(i), i, buffer);
  }
  // The lists held.
  std::size_t held() const { return bytes.size(); }
  // Held lists whose places take at least this many bytes have their
  // size in a table of their own.
  static constexpr std::size_t longList = 255;
  // Calls each(v) for every vector that holds the lists (lineNumbers).
  template <typename Each>
  void eachVector(Each each) {
    each(bits), each(before), each(wordStart), each(bytes), each(longBytes), each(places);
  }

 private:
  idSpan unpacked(const int* sorted, std::size_t i, std::vector<int>& buffer) const;
  std::size_t bytesOf(std::size_t k) const;  // of held list k
  std::vector<std::uint64_t> bits;           // bit i % 64 of word i / 64: list i is held
  std::vector<std::uint32_t> before;         // the held lists before those of each word
  std::vector<std::uint32_t> wordStart;      // where the places of those of each word start
  std::vector<std::uint8_t> bytes;           // per held list, the bytes of its places, or longList
  std::vector<std::pair<std::uint32_t, std::uint32_t> > longBytes;  // (held list, bytes)
  std::vector<std::uint8_t> places;
  std::vector<int> pending;  // the last list added, until placed
  std::size_t count = 0;
};
#endif

#ifdef __EMSCRIPTEN__
// Line numbers by list number, counted from 1: in the page's build, whose
// std::size_t has 32 bits, each in one.
class lineNumbers {
 public:
  void resize(std::size_t lists, std::size_t) { lines.resize(lists); }
  void set(std::size_t i, std::size_t line) { lines[i] = line; }
  std::size_t operator[](std::size_t i) const { return lines[i]; }
  std::size_t size() const { return lines.size(); }
  // The numbers in order, one at a time.
  class reader {
   public:
    explicit reader(const lineNumbers& of) : at(of.lines.data()) {}
    std::size_t next() { return *at++; }

   private:
    const std::size_t* at;
  };

 private:
  std::vector<std::size_t> lines;
};
using lineSequence = lineNumbers;
#else
// Line numbers by list number, counted from 1: 32 bits each, unless the
// text may have more lines than that.
class lineNumbers {
 public:
  // Room for lists numbers, in a text of bytes bytes.
  void resize(std::size_t lists, std::size_t bytes) {
    if (bytes >= narrowLimit)
      wide.resize(lists);
    else
      narrow.resize(lists);
  }
  void set(std::size_t i, std::size_t line) {
    if (wide.empty())
      narrow[i] = static_cast<std::uint32_t>(line);
    else
      wide[i] = line;
  }
  std::size_t operator[](std::size_t i) const { return wide.empty() ? narrow[i] : wide[i]; }
  std::size_t size() const { return wide.empty() ? narrow.size() : wide.size(); }
  // A text of fewer bytes has fewer lines than 32 bits count.
  static constexpr std::size_t narrowLimit = 0xFFFFFFFFu;

  // Calls each(v) for every vector that holds the numbers, so that they
  // may be held elsewhere a while and put back.
  template <typename Each>
  void eachVector(Each each) {
    each(narrow), each(wide);
  }

 private:
  std::vector<std::uint32_t> narrow;
  std::vector<std::size_t> wide;
};

// Line numbers by list number, counted from 1, set and read in order:
// each as its distance from the one before, 7 bits a byte, where lines
// that follow one another take a byte each (four in lineNumbers). The
// dependencies' lines are read only as the explanation walks them.
class lineSequence {
 public:
  // Room for lists numbers (a byte each), in a text of any size.
  void resize(std::size_t lists, std::size_t) {
    steps.clear();
    steps.reserve(lists + 16);
    count = last = 0;
  }
  // Number i is line; i is size(): the numbers are set in order.
  void set(std::size_t, std::size_t line) {
    std::size_t n = line - last;
    for (; n >= 0x80; n >>= 7) steps.push_back(static_cast<std::uint8_t>(n | 0x80));
    steps.push_back(static_cast<std::uint8_t>(n));
    last = line;
    ++count;
  }
  std::size_t size() const { return count; }
  // Calls each(v) for every vector that holds the numbers (lineNumbers).
  template <typename Each>
  void eachVector(Each each) {
    each(steps);
  }
  // The numbers in order, one at a time.
  class reader {
   public:
    explicit reader(const lineSequence& of) : at(of.steps.data()) {}
    std::size_t next() {
      std::size_t n = 0;
      for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        n |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
      }
      return line += n;
    }

   private:
    const std::uint8_t* at;
    std::size_t line = 0;
  };

 private:
  std::vector<std::uint8_t> steps;
  std::size_t count = 0, last = 0;
};
#endif

// The views point into the text (or wherever they are moved).
struct textPlaces {
  std::vector<std::string_view> names;  // each id's name as it stands, trimmed
#ifndef __EMSCRIPTEN__
  // Or, where the compile keeps no view of each name (a text of fewer than
  // 2^32 bytes), names empty and the names one after another in nameBytes,
  // the length of each in nameLengths.
  std::string nameBytes;
  std::vector<std::uint32_t> nameLengths;
#endif
  lineNumbers schemaLines;       // each schema's line
  lineSequence dependencyLines;  // each dependency's line, read in order
  // The ids of each list in the order written, repeats included.
  writtenLists schemasAsWritten, leftsAsWritten, rightsAsWritten;
  // A hash of each schema's ids as written, and of each dependency's
  // (both sides): lines equal as written hash alike.
  std::vector<std::uint32_t> schemaHashes, dependencyHashes;
};

// Each id's name, trimmed: places.names, or views of nameBytes.
std::vector<std::string_view> nameViews(const textPlaces& places);

// List i as written, from asWritten (one of textPlaces' lists) and the
// compiled lists of the same lines, made in buffer where it is held.
inline idSpan listAsWritten(const writtenLists& asWritten, const idLists& compiledLists,
                            std::size_t i, std::vector<int>& buffer) {
  return asWritten.of(compiledLists, i, buffer);
}

#endif  // FDPRESERVE_TEXT_PLACES_H
