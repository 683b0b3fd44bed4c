// How a dense pair table gets its schemas: one walk over the pairs of the
// small schemas puts the first two schemas of each declared pair in the
// pair's slot and keeps the others aside, to be placed once every slot's
// count is known. The schemas of each slot stay in ascending order.
#include <cstdint>
#include <deque>
#include <vector>

#include "base/intrinsics.h"
#include "engine/schema_index.h"

void schemaIndex::placeDensePairs(const std::vector<bool>& large) {
  // The slots of the hits beyond the first two of their slots, in the
  // order of the walk, in blocks that are never moved and are freed as
  // they are placed, and how many of them each schema has: a vector grown
  // by doubling would take more at its peak where pairs lie in many
  // schemas.
  const std::size_t schemas = c.schemas.size();
  std::deque<std::uint32_t> more;
  std::vector<std::uint32_t> moreOf(schemas, 0);
  struct hit {
    std::uint32_t slot, schema;
  };
  const auto put = [&](const hit& h) {
    slot& s = table[h.slot];
    if (s.count < inSlot) {
      s.first[s.count] = static_cast<int>(h.schema);
    } else {
      more.push_back(h.slot);
      ++moreOf[h.schema];
    }
    ++s.count;
  };
  // A slot misses the caches: it is fetched when its hit is found and
  // written a few hits later, in the order the hits were found.
  constexpr std::size_t ahead = 16;
  hit recent[ahead];
  std::size_t found = 0;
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
        ring = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(r)};
      }
  }
  for (std::size_t k = found > ahead ? found - ahead : 0; k < found; ++k) put(recent[k % ahead]);

  // Each slot's others from its start on, placed in the order of the walk
  // with the start moved past each, then moved back to the first.
  std::uint32_t offset = 0;
  for (slot& s : table) {
    s.start = offset;
    offset += s.count > inSlot ? s.count - inSlot : 0;
  }
  pairSchemas.resize(offset);
  for (std::size_t r = 0; r < schemas; ++r)
    for (std::uint32_t k = 0; k < moreOf[r]; ++k) {
      if (more.size() > ahead) prefetchForWrite(&table[more[ahead]]);
      pairSchemas[table[more.front()].start++] = static_cast<int>(r);
      more.pop_front();
    }
  for (slot& s : table)
    if (s.count > inSlot) s.start -= s.count - inSlot;
}
