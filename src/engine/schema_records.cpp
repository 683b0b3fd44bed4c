#include "engine/schema_records.h"

#include <algorithm>
#include <limits>

template <class id>
void schemaRecords::copy(const compiled& c, const std::vector<bool>& large, std::size_t width,
                         std::vector<id>& records) {
  records.assign(c.schemas.size() * width, std::numeric_limits<id>::max());
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (!large[r])
      std::transform(c.schemas.begin(r), c.schemas.end(r), records.data() + r * width,
                     [](int a) { return static_cast<id>(a); });
}

void schemaRecords::fill(const compiled& c, const std::vector<bool>& large,
                         const tuning& settings) {
  width = 0;
  narrow.clear();
  wide.clear();
  std::size_t widest = 0;
  std::size_t held = 0;  // names in the small schemas
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (!large[r]) {
      widest = std::max(widest, c.schemas.length(r));
      held += c.schemas.length(r);
    }
  if (widest == 0) return;
  // 16-bit ids below the largest value of the type, which pads a record.
  const bool narrowIds = static_cast<std::size_t>(c.names) <=
                         std::min<std::size_t>(settings.narrowRecordNames, 0xffff);
  const std::size_t idBytes = narrowIds ? 2 : 4;
  // A power of two of bytes, so that no record straddles two lines of the
  // caches.
  std::size_t bytes = idBytes;
  while (bytes < widest * idBytes) bytes *= 2;
  if (bytes > settings.schemaRecordBytes) return;
  // Every record is as wide as the widest: one wider schema among very
  // many pairs would make records of several times the room of the lists
  // they copy (their ids and bounds). Then none.
  const std::size_t lists = (held + c.schemas.size()) * sizeof(int);
  if (c.schemas.size() * bytes > settings.recordRoomPercent * lists / 100) return;
  width = bytes / idBytes;
  if (narrowIds)
    copy(c, large, width, narrow);
  else
    copy(c, large, width, wide);
}
