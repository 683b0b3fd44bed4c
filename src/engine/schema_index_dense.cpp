// How a dense pair table gets its schemas: one walk over the pairs of the
// small schemas puts the first two schemas of each declared pair in the
// pair's slot and keeps the others aside, to be placed once every slot's
// count is known. The schemas of each slot stay in ascending order.
#include <cstdint>
#include <vector>

#include "base/intrinsics.h"
#include "engine/schema_index.h"

void schemaIndex::placeDensePairs(const std::vector<bool>& large) {
  // A slot misses the caches: it is fetched when its hit is found and
  // written a few hits later, in the order the hits were found.
  struct hit {
    std::uint32_t slot;
    int schema;
  };
  std::vector<hit> more;  // the hits beyond the first two of their slots
  const auto put = [&](const hit& h) {
    slot& s = table[h.slot];
    if (s.count < inSlot)
      s.first[s.count] = h.schema;
    else
      more.push_back(h);
    ++s.count;
  };
  constexpr std::size_t ahead = 16;
  hit recent[ahead];
  std::size_t found = 0;
  const std::size_t schemas = c.schemas.size();
  for (std::size_t r = 0; r < schemas; ++r) {
    if (large[r]) continue;
    const int* first = c.schemas.begin(r);
    const int* last = c.schemas.end(r);
    for (const int* a = first; a != last; ++a)
      for (const int* b = a + 1; b != last; ++b) {
        const std::size_t place = pairPlace(*a, *b);
        if (!placed(place)) continue;
        const std::size_t i = rankOf(place);
        prefetchForWrite(&table[i]);
        hit& ring = recent[found++ % ahead];
        if (found > ahead) put(ring);
        ring = {static_cast<std::uint32_t>(i), static_cast<int>(r)};
      }
  }
  for (std::size_t k = found > ahead ? found - ahead : 0; k < found; ++k) put(recent[k % ahead]);

  // Each slot's others end where the next slot's begin; they are placed
  // from the last one back, each slot's start moving down to its first.
  std::uint32_t end = 0;
  for (slot& s : table) {
    end += s.count > inSlot ? s.count - inSlot : 0;
    s.start = end;
  }
  pairSchemas.resize(end);
  for (std::size_t k = more.size(); k-- > 0;) {
    if (k >= ahead) prefetchForWrite(&table[more[k - ahead].slot]);
    pairSchemas[--table[more[k].slot].start] = more[k].schema;
  }
}
