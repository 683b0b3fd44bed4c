// The names of the small schemas, each schema in a record of one fixed
// width: whether a schema holds a few names is then one read of a record
// at a place computed from the schema, where its list took a read of its
// bounds and one of its names, which miss the caches once the lists
// outgrow them. Ids are 16 bits wide where the names allow, and records
// are made only where they take little more room than the lists they copy.
#ifndef FDPRESERVE_SCHEMA_RECORDS_H
#define FDPRESERVE_SCHEMA_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/tuning.h"
#include "text/compiled.h"

// The page's build makes no records: its inputs are small, and its code
// is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool schemaRecordsBuiltIn = false;
#else
constexpr bool schemaRecordsBuiltIn = true;
#endif

class schemaRecords {
 public:
  // Records for the schemas of c whose marks in large are not set, if the
  // widest of them fits in tuning::schemaRecordBytes; otherwise none.
  void fill(const compiled& c, const std::vector<bool>& large, const tuning& settings);
  // Whether there are records.
  bool made() const { return schemaRecordsBuiltIn && width > 0; }
  // Whether schema r, which has a record, holds every id of the
  // sorted distinct ids [first, last).
  bool holds(std::size_t r, const int* first, const int* last) const {
    return narrow.empty() ? holdsIn(&wide[r * width], first, last)
                          : holdsIn(&narrow[r * width], first, last);
  }

 private:
  // A record is its schema's ids, ascending, then the largest value of
  // its type, which is never an id, up to the width.
  template <class id>
  bool holdsIn(const id* record, const int* first, const int* last) const {
    const id* end = record + width;
    for (const int* a = first; a != last; ++a, ++record) {
      const id wanted = static_cast<id>(*a);
      while (record != end && *record < wanted) ++record;
      if (record == end || *record != wanted) return false;
    }
    return true;
  }
  template <class id>
  static void copy(const compiled& c, const std::vector<bool>& large, std::size_t width,
                   std::vector<id>& records);

  std::size_t width = 0;  // ids per record; 0: no records
  std::vector<std::uint16_t> narrow;
  std::vector<std::uint32_t> wide;
};

#endif  // FDPRESERVE_SCHEMA_RECORDS_H
