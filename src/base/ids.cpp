#include "base/ids.h"

idLists invert(const idLists& source, int bound) {
  idListsBuilder out(static_cast<std::size_t>(bound));
  for (int id : source.items) out.count(id);
  out.place();
  for (std::size_t l = 0; l < source.size(); ++l)
    for (const int* id = source.begin(l); id != source.end(l); ++id)
      out.fill(*id, static_cast<int>(l));
  return out.take();
}
