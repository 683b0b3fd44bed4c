// compileText in two passes over the blocks of the text: the first counts
// the lists and their names from the byte masks alone, so that every list
// is made at its size; the second interns each name and closes each list,
// and when asked notes the places that may warn from the same blocks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/hash.h"
#include "base/heap_room.h"
#include "text/compiled.h"
#include "text/input_format.h"
#include "text/name_table.h"
#include "text/scan_text.h"
#include "text/sorted_distinct.h"

void closeSorted(idLists& lists, std::size_t first) {
  const auto begin = lists.items.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(begin, lists.items.end());
  lists.items.erase(std::unique(begin, lists.items.end()), lists.items.end());
  lists.close();
}

void finishCompiled(compiled& c, int names) {
  c.names = names;
  c.schemasOf = invert(c.schemas, c.names);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) == 0) c.unconditional.push_back(static_cast<int>(d));
}

namespace {

// The page's build counts its plain lists as the places do: its inputs are
// small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool boundsBuiltIn = false;
#else
constexpr bool boundsBuiltIn = true;
#endif

// trimmed(first, last), where last < readable is a byte that is no blank
// (a separator, the arrow's '-' or a CR: whatever ends a name but the text's
// end), which ends the walk over the leading blanks without a bound check.
FDPRESERVE_ALWAYS_INLINE std::string_view trimmedWithin(const char* first, const char* last,
                                                        const char* readable) {
  if (last == readable) return trimmed(first, last);
  while (*first == ' ') ++first;
  if (first != last)
    while (last[-1] == ' ') --last;  // *first is no blank
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

// Room for count lists of items ids in all.
void reserve(idLists& lists, std::size_t count, std::size_t items) {
  lists.start.reserve(count + 1);
  lists.items.reserve(items);
}

// The second pass: interns every name and closes each list. When noting,
// places is filled in too; the plain instantiation keeps the fast path free
// of it. When both noting and slipping, the ignored lines that are not
// empty are flagged too (they may hold a note).
template <bool noting, bool slipping = false>
struct compiler {
  static constexpr bool findsSlips = slipping;
  static constexpr bool findsNotes = noting && slipping;
  compiled& c;
  textPlaces* places;
  std::vector<slipPlace>* slipsFound;
  const char* text;      // the text's start, for the places of slips
  const char* readable;  // the end of the text: names may be read up to it
  nameTable ids;
  std::vector<int> front;  // the ids of the line's names before its arrow
  bool right = false;      // past the line's arrow
  std::size_t number = 0;  // the lines so far
#ifndef __EMSCRIPTEN__
  // While copying, each new name's start, from which the names are copied
  // once all are in; its length goes to the places.
  bool copying = false;
  std::vector<std::uint32_t> nameStarts{};
#endif

  // One place per line as long as they come in the order of the lines,
  // which holds within a block: a line full of slips takes one entry.
  void flag(std::size_t line, const char* at) {
    if (slipsFound->empty() || slipsFound->back().line != line)
      slipsFound->push_back({line, static_cast<std::size_t>(at - text)});
  }
  void slips(const char* block, std::uint64_t bits, std::uint64_t lfs) {
    for (; bits != 0; bits &= bits - 1) {
      const int i = lowestSetBit(bits);
      flag(number + static_cast<std::size_t>(bitCount(lfs & ((std::uint64_t{1} << i) - 1))) + 1,
           block + i);
    }
  }
  void secondArrow(const char* p) { flag(number + 1, p); }
  void ignoredText(const char* p) { flag(number + 1, p); }
  FDPRESERVE_ALWAYS_INLINE void name(const char* first, const char* last) {
    const std::string_view n = trimmedWithin(first, last, readable);
    if constexpr (slipping)
      if (n.empty()) emptyName(first);
    const int id = ids.idOfWithin(n, readable);
#ifndef __EMSCRIPTEN__  // (the page's names keep their views)
    if constexpr (noting)
      if (copying && id == static_cast<int>(nameStarts.size())) {  // a new name
        nameStarts.push_back(static_cast<std::uint32_t>(n.data() - text));
        places->nameLengths.push_back(static_cast<std::uint32_t>(n.size()));
      }
#endif
    add(id);
  }
  FDPRESERVE_ALWAYS_INLINE void add(int id) {
    if constexpr (noting) hash = (hash + static_cast<std::uint32_t>(id)) * hashFactor;
    if (right)
      c.rights.items.push_back(id);
    else
      front.push_back(id);
  }
  // The line's names so far are those of a schema or a left side.
  FDPRESERVE_ALWAYS_INLINE void closeFront(idLists& to, writtenLists* asWritten) {
    bool held = false;
    if constexpr (noting) held = asWritten->add(front.data(), front.data() + front.size());
    int* const distinct = sorting::sortedDistinct(front.data(), front.data() + front.size());
    for (const int* id = front.data(); id != distinct; ++id) to.items.push_back(*id);
    to.close();
    if constexpr (noting)
      if (held) asWritten->placeLast(to);
    front.clear();
  }
  void arrow() {
    closeFront(c.lefts, noting ? &places->leftsAsWritten : nullptr);
    right = true;
    // The sides of a dependency apart, so that A, B -> C and A -> B, C
    // seldom hash alike.
    if constexpr (noting) hash = (hash + arrowMark) * hashFactor;
  }
  FDPRESERVE_ALWAYS_INLINE void schemaEnd() {
    closeFront(c.schemas, noting ? &places->schemasAsWritten : nullptr);
    ++number;
    if constexpr (noting) {
      const std::size_t schema = c.schemas.size() - 1;
      places->schemaLines.set(schema, number);
      places->schemaHashes[schema] = lineHash();
    }
  }
  FDPRESERVE_ALWAYS_INLINE void dependencyEnd() {
    std::vector<int>& items = c.rights.items;
    const std::size_t first = c.rights.start.back();
    bool held = false;
    if constexpr (noting)
      held = places->rightsAsWritten.add(items.data() + first, items.data() + items.size());
    items.resize(static_cast<std::size_t>(
        sorting::sortedDistinct(items.data() + first, items.data() + items.size()) - items.data()));
    c.rights.close();
    if constexpr (noting)
      if (held) places->rightsAsWritten.placeLast(c.rights);
    right = false;
    ++number;
    if constexpr (noting) {
      const std::size_t dependency = c.rights.size() - 1;
      places->dependencyLines.set(dependency, number);
      places->dependencyHashes[dependency] = lineHash();
    }
  }
  void ignoredEnd() { ++number; }

  // The hash of the line's ids as written, made as they come: a product a
  // name, its bits spread once at the line's end and folded to 32 (the
  // room of one per line; first_equal.h asks for well-spread bits).
  static constexpr std::uint64_t hashFactor = 0x9e3779b97f4a7c15ULL;
  static constexpr std::uint64_t arrowMark = std::uint64_t{1} << 40;  // above every id
  std::uint64_t hash = 0;
  std::uint32_t lineHash() {
    const std::uint64_t h = mix(hash);
    hash = 0;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
  // Flagged at its start, or at the line's last byte when the text ends
  // there.
#if defined(__GNUC__) || defined(__clang__)
  __attribute__((noinline))
#endif
  void
  emptyName(const char* first) {
    flag(number + 1, first == readable ? first - 1 : first);
  }
};

#ifndef __EMSCRIPTEN__
// The names one after another in places' nameBytes, from their starts in
// text and their lengths; the starts are freed.
void copyNames(std::string_view text, std::vector<std::uint32_t>& starts, textPlaces& places) {
  std::size_t bytes = 0;
  for (const std::uint32_t n : places.nameLengths) bytes += n;
  places.nameBytes.resize(bytes);
  char* to = &places.nameBytes[0];
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint32_t n = places.nameLengths[i];
    std::memcpy(to, text.data() + starts[i], n);
    to += n;
  }
  std::vector<std::uint32_t>().swap(starts);
  places.nameLengths.shrink_to_fit();
}
#endif

template <bool noting, bool slipping = false>
compiled compileLines(std::string_view text, textPlaces* places,
                      std::vector<slipPlace>* slips = nullptr) {
  // The places need the exact counts; the plain lists only room enough.
  listCounts count;
  if constexpr (noting || !boundsBuiltIn)
    count = countLists(text);
  else
    count = boundLists(text);
  compiled c;
  reserve(c.schemas, count.schemas, count.schemaNames);
  reserve(c.lefts, count.dependencies, count.leftNames);
  reserve(c.rights, count.dependencies, count.rightNames);
  if constexpr (noting) {
    // Written in place, at the number of each schema and dependency.
    places->schemaLines.resize(count.schemas, text.size());
    places->dependencyLines.resize(count.dependencies, text.size());
    places->schemaHashes.resize(count.schemas);
    places->dependencyHashes.resize(count.dependencies);
  }
  // The names are copied from the text once all are in, where their
  // starts fit in 32 bits, rather than a view of each kept while they come
  // (16 bytes a name, and a copy while the views double).
#ifdef __EMSCRIPTEN__
  const bool viewsKept = true;  // (the page's names keep their views)
#else
  const bool viewsKept = text.size() > UINT32_MAX;
#endif
  compiler<noting, slipping> reader{
      c,  places, slips, text.data(), text.data() + text.size(), nameTable(noting && viewsKept),
      {}, false,  0};
#ifndef __EMSCRIPTEN__
  if constexpr (noting)
    if (!viewsKept) {
      reader.copying = true;
      // Room for a start and a length per name written, which a million
      // names would otherwise copy while it doubles: its pages that stay
      // unwritten take no memory, but on the heap's huge pages (texts up
      // to heapRoomLargestInput, heap_room.h) they would.
      if (text.size() > heapRoomLargestInput) {
        const std::size_t most = count.schemaNames + count.leftNames + count.rightNames;
        reader.nameStarts.reserve(most);
        places->nameLengths.reserve(most);
      }
    }
#endif
  scanText(text, reader);
  if constexpr (noting)
    if (viewsKept) places->names = reader.ids.takeNames();
  const int names = reader.ids.size();
#ifndef __EMSCRIPTEN__  // (the page's inputs are small)
  // The table's slots go back before the indexes are made.
  reader.ids = nameTable(false);
#endif
#ifndef __EMSCRIPTEN__
  if constexpr (noting)
    if (!viewsKept) copyNames(text, reader.nameStarts, *places);
#endif
  finishCompiled(c, names);
  return c;
}

}  // namespace

compiled compileText(std::string_view text, textPlaces* places) {
  const std::string_view body = withoutByteOrderMark(text);
  return places != nullptr ? compileLines<true>(body, places) : compileLines<false>(body, nullptr);
}

compiled compileText(std::string_view text, std::vector<slipPlace>& slips) {
  return compileLines<false, true>(withoutByteOrderMark(text), nullptr, &slips);
}

compiled compileText(std::string_view text, textPlaces& places, std::vector<slipPlace>& slips) {
  return compileLines<true, true>(withoutByteOrderMark(text), &places, &slips);
}
