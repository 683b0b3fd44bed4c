// Bytes kept in a temporary file instead of memory, appended in order and
// read back one at a time through a small cache of pages. Not in the
// page's build.
#ifndef FDPRESERVE_SPILLED_BYTES_H
#define FDPRESERVE_SPILLED_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class spilledBytes {
 public:
  // A file of its own, read through at most pages pages: a sixteenth of
  // what was written when the first byte is read, at least two; null where
  // no temporary file can be made.
  static std::unique_ptr<spilledBytes> make(std::size_t pages);
  ~spilledBytes();
  spilledBytes(const spilledBytes&) = delete;
  spilledBytes& operator=(const spilledBytes&) = delete;

  // Appends the n bytes at bytes; false where they cannot all be written
  // (they are then not part of the file).
  bool append(const std::uint8_t* bytes, std::size_t n);
  // Byte i of those appended; throws std::runtime_error where the file
  // cannot be read back.
  // Each page may lie in either slot of its pair; a page not there takes
  // the one of the pair used less recently.
  std::uint8_t at(std::size_t i) {
    if (tags.empty()) makeCache();
    const std::size_t page = i >> pageBits, pair = (page << 1) & (tags.size() - 1);
    std::size_t slot = pair;
    if (tags[pair] == page) {
      newer[pair >> 1] = 0;
    } else if (tags[pair + 1] == page) {
      slot = pair + 1, newer[pair >> 1] = 1;
    } else {
      slot = pair + (newer[pair >> 1] ^ 1u);
      newer[pair >> 1] = static_cast<std::uint8_t>(slot - pair);
      load(page, slot);
    }
    return cache[(slot << pageBits) | (i & (pageSize - 1))];
  }

 private:
  static constexpr unsigned pageBits = 8;
  static constexpr std::size_t pageSize = std::size_t{1} << pageBits;
  spilledBytes(std::FILE* f, std::size_t pages);
  void makeCache();
  void load(std::size_t page, std::size_t slot);
  std::FILE* file;
  std::size_t written = 0, most;
  std::vector<std::size_t> tags;
  std::vector<std::uint8_t> newer;  // per pair: the slot used last
  // Not set until read into: the pages never read take no memory.
  std::unique_ptr<std::uint8_t[]> cache;
};

#endif  // FDPRESERVE_SPILLED_BYTES_H
