// Z joined by a kept Z as a whole (growth::absorb), and Z listed from its
// bits when asked after such a join (growth::z): the names of a kept Z
// are never listed one by one unless a schema that keeps its closure needs
// them.
#include <algorithm>

#include "engine/growth.h"

const std::vector<int>& growth::z() const {
  if (!joinedWhole) return inOrder;
  if (!listedFresh) {
    listed.clear();
    for (std::size_t word = 0; word < zBits.size(); ++word)
      forEachSetBit(zBits[word], 64 * word,
                    [&](std::size_t b) { listed.push_back(static_cast<int>(b)); });
    listedFresh = true;
  }
  return listed;
}

// Z reached a name whose Z, K, is known: K lies inside Z and joins it at
// once. K is closed under every schema, so a schema needs a visit for K's
// names only when it also holds a name of Z outside K; the schemas of
// those names are queued again, and those of K's names are not. K joins
// as words of bits, without listing its names: Z({a}) of every name a of
// an input where each reaches most names would otherwise cost the square
// of the names. Only a schema that keeps its closure (resident) needs
// them listed, to be fed the names that Z gains.
void growth::absorb(int row) {
  const bitRows& rows = caches.rows();
  // A growth that only asks for want ends here when K holds what it
  // lacks, without adding K's names one by one: K may be far larger than
  // what the growth walked to reach it.
  const auto inZOrK = [&](int b) { return inZ(b) || rows.has(row, b); };
  if (!growingFull && missing > 0 && std::all_of(wanting->begin(), wanting->end(), inZOrK)) {
    needed.clear();  // nothing that joins later counts against missing
    missing = 0;
    return;
  }
  const std::uint64_t* k = rows.bitsOf(row);
  std::size_t shared = 0;  // names of Z in K, while Z is listed
  if (!joinedWhole) {
    for (int a : inOrder)
      if (!rows.has(row, a))
        enqueueSchemasOf(a, true);
      else
        ++shared;
  } else {
    for (std::size_t word = 0; word < zBits.size(); ++word)
      forEachSetBit(zBits[word] & ~k[word], 64 * word,
                    [&](std::size_t a) { enqueueSchemasOf(static_cast<int>(a), true); });
  }
  if (residing > 0) {
    // The names of K outside Z, a word at a time, listed for the
    // resident closures.
    for (std::size_t word = 0; word < zBits.size(); ++word) {
      const std::uint64_t fresh = k[word] & ~zBits[word];
      zBits[word] |= fresh;
      forEachSetBit(fresh, 64 * word, [&](std::size_t name) {
        const int b = static_cast<int>(name);
        ++zSize;
        inOrder.push_back(b);
        // With nothing missing, every needed name is in Z already.
        if (missing > 0 && needed.has(b)) --missing;
      });
    }
    return;
  }
  // The wanted names that K brings; each leaves needed, so that it counts
  // once even if want names it twice.
  if (missing > 0)
    for (int b : *wanting)
      if (needed.has(b) && !inZ(b) && rows.has(row, b)) needed.remove(b), --missing;
  if (!joinedWhole) {
    for (std::size_t word = 0; word < zBits.size(); ++word) zBits[word] |= k[word];
    zSize += caches.reachedSize(row) - shared;
  } else {
    for (std::size_t word = 0; word < zBits.size(); ++word) {
      const std::uint64_t fresh = k[word] & ~zBits[word];
      if (fresh == 0) continue;
      zBits[word] |= fresh;
      zSize += static_cast<std::size_t>(bitCount(fresh));
    }
  }
  joinedWhole = true;
}
