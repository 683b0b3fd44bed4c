// What became of each distinct dependency, for the explanation: trivial,
// inside one schema (with the least such schema), kept by the steps of a
// derivation, or lost (with what its left side reaches and what it
// misses). The details are lists of ids packed a few bits each, not text,
// so that they take a part of the room of what they will say.
#ifndef FDPRESERVE_OUTCOMES_H
#define FDPRESERVE_OUTCOMES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tuning.h"
#include "explain/first_equal.h"
#ifndef __EMSCRIPTEN__
#include "explain/spilled_bytes.h"
#endif
#include "text/compiled.h"

class deriver;

// Ascending lists of ids, one after another in bytes: each a count, then
// each id as the difference from the one before, 7 bits a byte. The bytes
// lie in blocks of a fixed size, so that growing never copies them nor
// holds them twice; the blocks before the last few may be spilled to a
// file (spillPast).
class packedIds {
 public:
  std::size_t size() const { return used; }
#ifndef __EMSCRIPTEN__
  // Once more than keep bytes lie in memory, the whole blocks go to a
  // temporary file, read back through pages pages, and so does each block
  // from then on once it is full; the blocks take 2^bits bytes. Before
  // anything is put.
  void spillPast(std::size_t keep, unsigned bits, std::size_t pages) {
    spillKeep = keep, blockBits = bits, spillPages = pages;
  }
  std::size_t spilled() const { return spilledBytes_; }
#endif
  // Puts n; a number that the last block has room for is written there
  // at once, others a byte at a time.
  void put(std::size_t n) {
    const std::size_t inBlock = used & (blockSize() - 1);
    if (inBlock == 0 || inBlock + longest > blockSize()) return putAcross(n);
    std::uint8_t* const first = blocks.back().get() + inBlock;
    std::uint8_t* b = first;
    for (; n >= 0x80; n >>= 7) *b++ = static_cast<std::uint8_t>(n | 0x80);
    *b++ = static_cast<std::uint8_t>(n);
    used += static_cast<std::size_t>(b - first);
  }
  // Every id of ids is at least the one before, and the first at least 0.
  template <typename Ids>
  void putList(const Ids& ids) {
    put(static_cast<std::size_t>(ids.end() - ids.begin()));
    int before = 0;
    for (const int id : ids) {
      put(static_cast<std::size_t>(id - before));
      before = id;
    }
  }
  // Reads from byte at on; at moves past what is read. A number lies
  // within one block unless it starts in the last bytes of one.
  std::size_t get(std::size_t& at) const {
    const std::size_t inBlock = at & (blockSize() - 1);
    if (inBlock + longest > blockSize() || at < spilledBytes_) return getAcross(at);
    const std::uint8_t* const first = blocks[at >> blockBits].get() + inBlock;
    const std::uint8_t* b = first;
    std::size_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::uint8_t byte = *b++;
      n |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    at += static_cast<std::size_t>(b - first);
    return n;
  }
  // Calls each(number) for the n numbers from at on, in order; when they
  // all lie in one block, without a look at its end for each.
  template <typename Each>
  void getEach(std::size_t& at, std::size_t n, Each each) const {
    const std::size_t inBlock = at & (blockSize() - 1);
    if (inBlock + n * longest > blockSize() || at < spilledBytes_) {
      for (; n > 0; --n) each(get(at));
      return;
    }
    const std::uint8_t* const first = blocks[at >> blockBits].get() + inBlock;
    const std::uint8_t* b = first;
    for (; n > 0; --n) {
      std::size_t v = 0;
      for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = *b++;
        v |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
      }
      each(v);
    }
    at += static_cast<std::size_t>(b - first);
  }
  // Drops what lies from byte size on; the first block stays, for what
  // is put next. Not for a store that spills.
  void truncate(std::size_t size) {
    used = size;
    blocks.resize(std::max<std::size_t>((size + blockSize() - 1) >> blockBits,
                                        std::min<std::size_t>(blocks.size(), 1)));
  }
  // Calls each(id) for the ids of the list at at, in order.
  template <typename Each>
  void getList(std::size_t& at, Each each) const {
    std::size_t id = 0;
    for (std::size_t n = get(at); n > 0; --n) {
      id += get(at);
      each(static_cast<int>(id));
    }
  }

 private:
#ifdef __EMSCRIPTEN__
  static constexpr unsigned blockBits = 20;
  static constexpr std::size_t spilledBytes_ = 0;
  std::uint8_t byteAt(std::size_t at) const {
    return blocks[at >> blockBits][at & (blockSize() - 1)];
  }
#else
  unsigned blockBits = 20;
  std::size_t spilledBytes_ = 0;
  std::uint8_t byteAt(std::size_t at) const {
    return at < spilledBytes_ ? spill->at(at) : blocks[at >> blockBits][at & (blockSize() - 1)];
  }
  // Before a block is added: once the blocks in memory take more than
  // spillKeep bytes, every one of them goes to the file, then and at each
  // new block, while the file takes them.
  void spillBlocks() {
    const std::size_t size = blockSize();
    if ((blocks.size() - (spilledBytes_ >> blockBits)) * size <= spillKeep) return;
    spillKeep = 0;
    while ((spilledBytes_ >> blockBits) < blocks.size()) {
      if (!spill) spill = spilledBytes::make(spillPages);
      std::unique_ptr<std::uint8_t[]>& first = blocks[spilledBytes_ >> blockBits];
      if (!spill || !spill->append(first.get(), size)) {
        spillKeep = static_cast<std::size_t>(-1);
        return;
      }
      first.reset();
      spilledBytes_ += size;
    }
  }
  std::size_t spillKeep = static_cast<std::size_t>(-1), spillPages = 1;
  std::unique_ptr<spilledBytes> spill;
#endif
  std::size_t blockSize() const { return std::size_t{1} << blockBits; }
  static constexpr std::size_t longest = 10;  // bytes of a 64-bit number
  std::size_t getAcross(std::size_t& at) const {
    std::size_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::uint8_t b = byteAt(at);
      ++at;
      n |= static_cast<std::size_t>(b & 0x7F) << shift;
      if (b < 0x80) return n;
    }
  }
  void putAcross(std::size_t n) {
    for (; n >= 0x80; n >>= 7) push(static_cast<std::uint8_t>(n | 0x80));
    push(static_cast<std::uint8_t>(n));
  }
  void push(std::uint8_t b) {
    if ((used >> blockBits) == blocks.size()) {
#ifndef __EMSCRIPTEN__
      if (!blocks.empty()) spillBlocks();
#endif
      blocks.emplace_back(new std::uint8_t[blockSize()]);
    }
    blocks.back()[used & (blockSize() - 1)] = b;
    ++used;
  }
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  std::size_t used = 0;
};

#ifdef __EMSCRIPTEN__
// A number for each dependency: in the page's build, whose std::size_t
// has 32 bits, each in one.
class detailNumbers {
 public:
  void zeros(std::size_t n) { numbers.assign(n, 0); }
  bool empty() const { return numbers.empty(); }
  std::size_t operator[](std::size_t i) const { return numbers[i]; }
  void set(std::size_t i, std::size_t value) { numbers[i] = value; }
  const void* place(std::size_t i) const { return &numbers[i]; }

 private:
  std::vector<std::size_t> numbers;
};
#else
// A number for each dependency (or schema), 32 bits each until one needs
// more, then 64 bits each: the details of most inputs are offsets of far
// fewer than 2^32 bytes, and a number each is the largest list the text
// holds.
class detailNumbers {
 public:
  // n numbers, each 0.
  void zeros(std::size_t n) {
    wide = std::vector<std::size_t>();
    narrow.assign(n, 0);
  }
  bool empty() const { return narrow.empty() && wide.empty(); }
  std::size_t operator[](std::size_t i) const { return wide.empty() ? narrow[i] : wide[i]; }
  void set(std::size_t i, std::size_t value) {
    if (wide.empty() && static_cast<std::uint64_t>(value) <= narrowLimit)
      narrow[i] = static_cast<std::uint32_t>(value);
    else
      setWide(i, value);
  }
  // Where number i lies, for a fetch ahead.
  const void* place(std::size_t i) const {
    return wide.empty() ? static_cast<const void*>(&narrow[i]) : &wide[i];
  }
  bool isWide() const { return !wide.empty(); }
  static constexpr std::uint64_t narrowLimit = 0xFFFFFFFFu;

 private:
  void setWide(std::size_t i, std::size_t value) {
    if (wide.empty()) {
      wide.assign(narrow.begin(), narrow.end());
      narrow = std::vector<std::uint32_t>();
    }
    wide[i] = value;
  }
  std::vector<std::uint32_t> narrow;
  std::vector<std::size_t> wide;
};
#endif

// Where each name's written form starts, and where the last ends: 32 bits
// each while they fit (detailNumbers); the page's names are few.
#ifdef __EMSCRIPTEN__
using nameStarts = std::vector<std::size_t>;
#else
using nameStarts = detailNumbers;
#endif

struct outcomes {
  // later: kept, derived when the text reaches it (later.h); held: so
  // derived, and held there.
  enum kind : std::uint8_t { trivial, inside, derived, lost, later, held };
  // Per dependency. The detail of one inside a schema is the least such
  // schema; the others' are where theirs start in packed. A lost one's:
  // the list of what its left side reaches (what it misses is what its
  // right side as written holds outside that), one list for the lost ones
  // of a left side. A derived one's: the number of
  // steps, then for each its schema and its names, ascending, each as
  // twice the distance of its place in the schema's sorted ids from the
  // place before (or from 0), plus one on the last.
  // A later one's: the number of its list in keptOf below; a held
  // one's where it starts among the held.
  // Without all, detail is empty until some dependency is lost.
  std::vector<std::uint8_t> kinds;
  detailNumbers detail;
  packedIds packed;
  // The later ones, ascending in lists: those of each list are of one
  // group (servedBy noId), or of every later group that one name serves.
  // (The page's build, which derives none later, holds every kept group
  // here while deciding: outcomes_groups.h.)
  idLists keptOf;
  std::vector<int> servedBy;
  // With later ones: what deriving them kept (the derivations of single
  // names), for whoever derives them.
  std::shared_ptr<deriver> deriving;
};

// What became of every dependency of c that is the first of its equals
// (firstDependency.isFirst(d)); with all, derivations of the kept ones too,
// as many as tuning::explainAheadBytes holds, the others later. Returns
// the verdict.
bool decideOutcomes(const compiled& c, const textPlaces& places,
                    const firstsOfEquals& firstDependency, bool all, const tuning& settings,
                    outcomes& out);

#endif  // FDPRESERVE_OUTCOMES_H
