#include "base/ids.h"

idLists invert(const idLists& source, int bound) {
  idLists out;
  out.start.assign(static_cast<std::size_t>(bound) + 1, 0);
  for (int id : source.items) ++out.start[at(id) + 1];
  for (std::size_t i = 1; i < out.start.size(); ++i) out.start[i] += out.start[i - 1];
  out.items.resize(source.items.size());
  std::vector<std::uint32_t> fill(out.start.begin(), out.start.end() - 1);
  for (std::size_t l = 0; l < source.size(); ++l)
    for (const int* id = source.begin(l); id != source.end(l); ++id)
      out.items[fill[at(*id)]++] = static_cast<int>(l);
  return out;
}
