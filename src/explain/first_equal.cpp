// The first of equal lines through an open-addressing table of their
// numbers, with the hash's high half in each slot.
#include "explain/first_equal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/intrinsics.h"
#include "base/probe.h"

namespace {

// For each item i, each(i, j) with j the first item equal to it, from an
// open-addressing table of item numbers: hashes[i] and equal(i, j)
// describe the items.
// Each slot keeps its item's hash beside the number, so that equal(i, j)
// is asked only of items whose hashes agree. The table is at most three
// quarters full (a table of 64-bit slots at most half full was the
// largest thing an explanation of ten million lines held), and larger
// than the caches: the slots are fetched a few items ahead, while the
// items before them are looked up. The hashes are freed on return.
template <typename Equal, typename Each>
void forEachFirstEqual(std::vector<std::uint32_t> hashes, Equal equal, Each each) {
  const std::size_t items = hashes.size();
  std::size_t size = 16;
  while (3 * size < 4 * items) size *= 2;
  constexpr std::uint64_t empty = ~std::uint64_t{0};
  constexpr std::uint64_t item = 0xFFFFFFFFu;
  constexpr std::size_t ahead = 16;
  std::vector<std::uint64_t> slots(size, empty);  // the hash << 32 | item
  const auto fetch = [&](std::size_t i) { prefetchForRead(&slots[hashes[i] & (size - 1)]); };
  for (std::size_t i = 0; i < items && i < ahead; ++i) fetch(i);
  for (std::size_t i = 0; i < items; ++i) {
    const std::uint64_t tag = std::uint64_t{hashes[i]} << 32;
    if (i + ahead < items) fetch(i + ahead);
    std::uint64_t& s = slots[probe(hashes[i], size - 1, [&](std::size_t k) {
      return slots[k] == empty ||
             ((slots[k] & ~item) == tag && equal(static_cast<std::size_t>(slots[k] & item), i));
    })];
    if (s == empty) s = tag | i;
    each(i, static_cast<std::size_t>(s & item));
  }
}

// The buffers are where the lists may be made.
bool sameList(const writtenLists& asWritten, const idLists& compiledLists, std::size_t i,
              std::size_t j, std::vector<int> (&buffers)[2]) {
  const idSpan a = listAsWritten(asWritten, compiledLists, i, buffers[0]);
  const idSpan b = listAsWritten(asWritten, compiledLists, j, buffers[1]);
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

std::vector<int> firstEqual(const writtenLists& asWritten, const idLists& compiledLists,
                            std::vector<std::uint32_t> hashes) {
  std::vector<int> buffers[2];
  std::vector<int> first(hashes.size());
  forEachFirstEqual(
      std::move(hashes),
      [&](std::size_t i, std::size_t j) {
        return sameList(asWritten, compiledLists, i, j, buffers);
      },
      [&](std::size_t i, std::size_t j) { first[i] = static_cast<int>(j); });
  return first;
}

void toFirstEqualLines(const writtenLists& asWritten, const idLists& compiledLists,
                       std::vector<std::uint32_t> hashes, lineNumbers& lines) {
  const std::vector<int> first = firstEqual(asWritten, compiledLists, std::move(hashes));
  for (std::size_t i = 0; i < first.size(); ++i)
    lines.set(i, lines[static_cast<std::size_t>(first[i])]);
}

firstsOfEquals firstEqualDependency(const textPlaces& places, const compiled& c,
                                    std::vector<std::uint32_t> hashes) {
  std::vector<int> buffers[2];
#ifdef __EMSCRIPTEN__
  firstsOfEquals firsts{std::vector<int>(hashes.size())};
  const auto each = [&](std::size_t d, std::size_t e) { firsts.first[d] = static_cast<int>(e); };
#else
  firstsOfEquals firsts(hashes.size());
  const auto each = [&](std::size_t d, std::size_t e) {
    if (d == e) firsts.setFirst(d);
  };
#endif
  forEachFirstEqual(
      std::move(hashes),
      [&](std::size_t d, std::size_t e) {
        return sameList(places.leftsAsWritten, c.lefts, d, e, buffers) &&
               sameList(places.rightsAsWritten, c.rights, d, e, buffers);
      },
      each);
  return firsts;
}
