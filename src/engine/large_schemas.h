// The schemas too large for the schema index's pair table, and the one
// question asked of them: the least of them that holds all of a few names.
// Within a budget of words linear in the input, each name has a bit mask
// of the large schemas that hold it, and a question costs a few word
// operations per name whatever the number of schemas of each name; beyond
// it, the schemas of the least shared name are searched one by one.
#ifndef FDPRESERVE_LARGE_SCHEMAS_H
#define FDPRESERVE_LARGE_SCHEMAS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ids.h"
#include "engine/tuning.h"
#include "text/compiled.h"

class largeSchemas {
 public:
  largeSchemas() = default;
  // The schemas of c whose marks in large are set.
  largeSchemas(const compiled& c, const std::vector<bool>& large, const tuning& settings);

  // The least large schema that holds every id of the sorted distinct ids
  // [first, last) and is below bound (noId: any), or noId.
  int firstHolding(const int* first, const int* last, int bound) const;
  // Whether firstHolding asks bit masks, a few words per name, rather
  // than lists of schemas.
  bool masked() const { return words > 0; }

 private:
  const idLists* schemas = nullptr;
  std::vector<int> numbers;  // the large schemas, ascending
  std::size_t words = 0;     // mask words per row; 0: no masks
  std::vector<int> rowOf;    // per id: its row of masks, or noId in no large schema
  std::vector<std::uint64_t> masks;
  idLists largeOf;  // without masks: for each id, the large schemas holding it
};

// Whether schema r of schemas holds every id of the sorted distinct ids
// [first, last), by a search for each id: a few steps forward in what is
// left of the schema, as a walk through a small schema would take, then
// strides that double and a binary search, so that a wide schema asked
// about a few ids costs what is asked, not its width.
bool schemaHoldsAll(const idLists& schemas, std::size_t r, const int* first, const int* last);

#endif  // FDPRESERVE_LARGE_SCHEMAS_H
