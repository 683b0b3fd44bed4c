// writtenLists: a list is held unless it is sorted and distinct, which one
// walk over it tells; the place of each of its ids is found in its
// compiled list, where the ids are sorted (no array over every id). The
// page's build holds each list whole (text_places.h).
#include "text/text_places.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
// Keeps lists of ids in the order they were written beside their sorted, distinct compiled lists,
// and gives them back. add tests a list and leaves it pending when that order would be lost;
// placeLast then packs it as places in the compiled list, and unpacked turns these back into ids.
// nameViews cuts the names out of one string.
bool writtenLists::add(const int* first, const int* last) {
  lists.items.insert(lists.items.end(), first, last);
  lists.close();
  return false;
}
#else
bool writtenLists::add(const int* first, const int* last) {
  if (count % 64 == 0) {
    bits.push_back(0);
    before.push_back(static_cast<std::uint32_t>(held()));
    wordStart.push_back(static_cast<std::uint32_t>(places.size()));
  }
  ++count;
  // Equal neighbours count as out of order too, so 3, 3 is held; an empty list or a single id is
  // not.
  if (std::adjacent_find(first, last, [](int a, int b) { return a >= b; }) == last) return false;
  bits.back() |= std::uint64_t{1} << ((count - 1) % 64);
  pending.assign(first, last);
  return true;
}

void writtenLists::placeLast(const idLists& compiledLists) {
  const int* const sorted = compiledLists.begin(count - 1);
  const int* const sortedEnd = compiledLists.end(count - 1);
  const std::size_t first = places.size();
  for (const int id : pending) {
    std::size_t place = static_cast<std::size_t>(std::lower_bound(sorted, sortedEnd, id) - sorted);
    // The low 7 bits go first, the top bit set while more follow: place 300 becomes 0xAC, 0x02.
    for (; place >= 0x80; place >>= 7) places.push_back(static_cast<std::uint8_t>(place | 0x80));
    places.push_back(static_cast<std::uint8_t>(place));
  }
  const std::size_t n = places.size() - first;
  // Comes before the push to bytes, while held() is still this list's own number; longBytes thus
  // stays ascending for the search in bytesOf.
  if (n >= longList)
    longBytes.emplace_back(static_cast<std::uint32_t>(held()), static_cast<std::uint32_t>(n));
  bytes.push_back(static_cast<std::uint8_t>(std::min(n, longList)));
}

std::size_t writtenLists::bytesOf(std::size_t k) const {
  if (bytes[k] < longList) return bytes[k];
  return std::lower_bound(longBytes.begin(), longBytes.end(), std::pair(k, std::uint32_t{0}),
                          [](const auto& a, const auto& b) { return a.first < b.first; })
      ->second;
}

idSpan writtenLists::unpacked(const int* sorted, std::size_t i, std::vector<int>& buffer) const {
  // For i = 70 the mask is 0x3F: the held lists among bits 0 to 5 of word 1 are added to
  // before[1].
  const std::uint64_t below = (std::uint64_t{1} << (i % 64)) - 1;
  const std::size_t k = before[i / 64] + static_cast<std::size_t>(bitCount(bits[i / 64] & below));
  std::size_t b = wordStart[i / 64];
  // At most 63 sizes are added up, as wordStart gives the start for the word.
  for (std::size_t j = before[i / 64]; j < k; ++j) b += bytesOf(j);
  buffer.clear();
  for (const std::size_t end = b + bytesOf(k); b < end;) {
    std::size_t place = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::uint8_t byte = places[b++];
      place |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    buffer.push_back(sorted[place]);
  }
  return {buffer.data(), buffer.data() + buffer.size()};
}
#endif

std::vector<std::string_view> nameViews(const textPlaces& places) {
#ifndef __EMSCRIPTEN__
  if (places.names.empty()) {
    std::vector<std::string_view> views;
    views.reserve(places.nameLengths.size());
    std::size_t from = 0;
    for (const std::uint32_t n : places.nameLengths)
      views.push_back(std::string_view(places.nameBytes).substr(from, n)), from += n;
    return views;
  }
#endif
  return places.names;
}
