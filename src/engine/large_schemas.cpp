/*
 * Numbers the large schemas in ascending order, then builds one of two structures over them: a bit
 * matrix with a row per name, or, past the word budget, a list of schemas per name. The
 * constructor's choice is recorded in words, and firstHolding branches on it. Only the list path
 * tests candidates with schemaHoldsAll; with masks, the AND of the rows already proves membership.
 */
#include "engine/large_schemas.h"

#include <algorithm>

#include "base/intrinsics.h"

// Keeps a pointer to c.schemas, not a copy, so c must outlive this object.
largeSchemas::largeSchemas(const compiled& c, const std::vector<bool>& large,
                           const tuning& settings)
    : schemas(&c.schemas) {
  const std::size_t names = static_cast<std::size_t>(c.names);
  numbers.reserve(static_cast<std::size_t>(std::count(large.begin(), large.end(), true)));
  for (std::size_t r = 0; r < c.schemas.size(); ++r)
    if (large[r]) numbers.push_back(static_cast<int>(r));
  if (numbers.empty()) return;
  // Rows only for the names of some large schema, counted first.
  rowOf.assign(names, noId);
  std::size_t rows = 0;
  for (int r : numbers)
    for (const int* a = c.schemas.begin(at(r)); a != c.schemas.end(at(r)); ++a)
      if (rowOf[at(*a)] == noId) rowOf[at(*a)] = static_cast<int>(rows++);
  // Rounded up: 65 large schemas need (65 + 63) / 64 = 2 words, and k = 64 is bit 0 of word 1.
  const std::size_t maskWords = (numbers.size() + 63) / 64;
  const std::size_t budget =
      settings.largeMaskWordsFixed + settings.largeMaskWordsPerId * c.schemas.items.size();
  if (rows * maskWords <= budget) {
    words = maskWords;
    masks.assign(rows * words, 0);
    for (std::size_t k = 0; k < numbers.size(); ++k)
      for (const int* a = c.schemas.begin(at(numbers[k])); a != c.schemas.end(at(numbers[k])); ++a)
        masks[at(rowOf[at(*a)]) * words + k / 64] |= std::uint64_t{1} << (k % 64);
    return;
  }
  // words stays 0 here, which sends firstHolding to the lists. Filling in ascending r keeps each
  // list ascending, as its early stop at bound needs.
  rowOf.clear();
  idListsBuilder of(names);
  for (int r : numbers)
    for (const int* a = c.schemas.begin(at(r)); a != c.schemas.end(at(r)); ++a) of.count(*a);
  of.place();
  for (int r : numbers)
    for (const int* a = c.schemas.begin(at(r)); a != c.schemas.end(at(r)); ++a) of.fill(*a, r);
  largeOf = of.take();
}

int largeSchemas::firstHolding(const int* first, const int* last, int bound) const {
  if (numbers.empty() || first == last) return noId;
  const auto below = [&](int r) { return bound == noId || r < bound; };
  if (words > 0) {
    // The rows of the names, looked up once (a question is about a few).
    constexpr std::ptrdiff_t few = 8;
    const std::uint64_t* rows[few];
    const std::ptrdiff_t n = last - first;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
      const int row = rowOf[at(first[k])];
      // A name in no large schema rules out all of them; the unchecked reads of rowOf below rely
      // on this.
      if (row == noId) return noId;
      if (k < few) rows[k] = &masks[at(row) * words];
    }
    // Large schemas are numbered in the order of their schemas, so the
    // lowest bit is the least schema.
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t common = rows[0][w];
      for (std::ptrdiff_t k = 1; k < n && common != 0; ++k)
        common &= k < few ? rows[k][w] : masks[at(rowOf[at(first[k])]) * words + w];
      if (common == 0) continue;
      const int r = numbers[64 * w + static_cast<std::size_t>(lowestSetBit(common))];
      // When the least common schema is not below bound, no later one can be.
      return below(r) ? r : noId;
    }
    return noId;
  }
  // Through the shortest of the names' lists; each list is ascending, so
  // its first hit is its least.
  const int* shortest = first;
  for (const int* a = first; a != last; ++a)
    if (largeOf.length(at(*a)) < largeOf.length(at(*shortest))) shortest = a;
  const std::size_t s = at(*shortest);
  for (const int* r = largeOf.begin(s); r != largeOf.end(s) && below(*r); ++r)
    if (schemaHoldsAll(*schemas, at(*r), first, last)) return *r;
  return noId;
}

bool schemaHoldsAll(const idLists& schemas, std::size_t r, const int* first, const int* last) {
  const int* from = schemas.begin(r);
  const int* end = schemas.end(r);
  // The ids asked are distinct, so a shorter schema cannot hold them all.
  if (end - from < last - first) return false;
  for (const int* a = first; a != last; ++a, ++from) {
    const int* near = from + std::min<std::ptrdiff_t>(8, end - from);
    while (from != near && *from < *a) ++from;
    if (from == near && from != end) {
      // Eight steps fell short. If from[2] is below *a and from[4] is not, step ends at 4 and the
      // binary search covers from[2] to from[4]; a range past the end is cut there.
      std::ptrdiff_t step = 1;
      while (step < end - from && from[step] < *a) step *= 2;
      from = std::lower_bound(from + step / 2, from + std::min(step + 1, end - from), *a);
    }
    if (from == end || *from != *a) return false;
  }
  return true;
}
