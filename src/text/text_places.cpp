// writtenLists::add: a list goes into the held ones unless it is sorted and
// distinct, which one walk over it tells.
#include "text/text_places.h"

#include <algorithm>

void writtenLists::add(const int* first, const int* last) {
  if (count % 64 == 0) {
    bits.push_back(0);
    before.push_back(static_cast<std::uint32_t>(held.size()));
  }
  if (std::adjacent_find(first, last, [](int a, int b) { return a >= b; }) != last) {
    bits.back() |= std::uint64_t{1} << (count % 64);
    held.items.insert(held.items.end(), first, last);
    held.close();
  }
  ++count;
}
