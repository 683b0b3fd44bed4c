// The one hash of the tool, for every table keyed by ids, words or names:
// mix spreads a key's bits over the whole word, mixIn folds one more value
// into a running hash, hashIds hashes an id list. Equal inputs hash alike.
#ifndef FDPRESERVE_HASH_H
#define FDPRESERVE_HASH_H

#include <cstdint>

// Spreads the bits of a key over the whole word.
inline std::uint64_t mix(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

// The hash h with value folded in; the order of the values counts.
inline std::uint64_t mixIn(std::uint64_t h, std::uint64_t value) {
  return mix(h * 0x9e3779b97f4a7c15ULL + value);
}

// A hash of the id list [first, last): equal lists hash alike.
inline std::uint64_t hashIds(const int* first, const int* last) {
  std::uint64_t h = static_cast<std::uint64_t>(last - first);
  for (const int* a = first; a != last; ++a) h = mixIn(h, static_cast<std::uint32_t>(*a));
  return h;
}

#endif  // FDPRESERVE_HASH_H
