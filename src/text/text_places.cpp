// writtenLists: a list is held unless it is sorted and distinct, which one
// walk over it tells; the place of each of its ids is found in its
// compiled list, where the ids are sorted (no array over every id). The
// page's build holds each list whole (text_places.h).
#include "text/text_places.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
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
  }
  ++count;
  if (std::adjacent_find(first, last, [](int a, int b) { return a >= b; }) == last) return false;
  bits.back() |= std::uint64_t{1} << ((count - 1) % 64);
  pending.assign(first, last);
  return true;
}

void writtenLists::placeLast(const idLists& compiledLists) {
  const int* const sorted = compiledLists.begin(count - 1);
  const int* const sortedEnd = compiledLists.end(count - 1);
  for (const int id : pending) {
    std::size_t place = static_cast<std::size_t>(std::lower_bound(sorted, sortedEnd, id) - sorted);
    for (; place >= 0x80; place >>= 7) places.push_back(static_cast<std::uint8_t>(place | 0x80));
    places.push_back(static_cast<std::uint8_t>(place));
  }
  start.push_back(static_cast<std::uint32_t>(places.size()));
}

idSpan writtenLists::unpacked(const int* sorted, std::size_t i, std::vector<int>& buffer) const {
  const std::uint64_t below = (std::uint64_t{1} << (i % 64)) - 1;
  const std::size_t k = before[i / 64] + static_cast<std::size_t>(bitCount(bits[i / 64] & below));
  buffer.clear();
  for (std::size_t b = start[k]; b < start[k + 1];) {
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
