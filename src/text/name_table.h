// Interning of attribute names to dense ids 0, 1, ... in the order they are
// first given, in one open-addressing table of views. The views are not
// copied: the bytes they point to must outlive the table.
//
// A name is keyed by its length and two words loaded from its two ends,
// which together hold every byte of a name of up to 16 bytes, so that most
// lookups compare three numbers and never call memcmp; only the middle
// bytes of a longer name are compared as bytes.
#ifndef FDPRESERVE_NAME_TABLE_H
#define FDPRESERVE_NAME_TABLE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ids.h"

class nameTable {
 public:
  // The id of name, a new one (the number of names so far) when it is new.
  int idOf(std::string_view name) {
    if (2 * (names.size() + 1) > slots.size()) grow();
    const key k = keyOf(name);
    const auto tag = static_cast<std::uint32_t>(k.hash >> 32);
    for (std::size_t i = k.hash & mask;; i = (i + 1) & mask) {
      slot& s = slots[i];
      if (s.id == noId) {
        s = {tag, static_cast<int>(names.size())};
        names.push_back({k.head, k.tail, name.data(), k.size});
        return s.id;
      }
      if (s.tag != tag) continue;
      const entry& e = names[at(s.id)];
      if (e.head == k.head && e.tail == k.tail && e.size == k.size &&
          (k.size <= 16 || std::memcmp(e.data + 8, name.data() + 8, k.size - 16) == 0))
        return s.id;
    }
  }
  // The number of distinct names so far.
  int size() const { return static_cast<int>(names.size()); }

 private:
  struct key {
    std::uint64_t head = 0, tail = 0;  // the first and the last bytes
    std::uint64_t hash = 0;
    std::size_t size = 0;
  };
  // 8 bytes a slot, so that the table stays in the caches; the names' keys
  // lie in a second array, read only when the hash's high half agrees.
  struct slot {
    std::uint32_t tag = 0;
    int id = noId;
  };
  struct entry {
    std::uint64_t head, tail;
    const char* data;
    std::size_t size;
  };

  static std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  static std::uint64_t load4(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }

  // head and tail overlap where the name is shorter than 16 bytes (8, 4 or
  // 1 bytes from each end); with the length they still tell every byte.
  static key keyOf(std::string_view name) {
    const char* p = name.data();
    const std::size_t n = name.size();
    key k;
    k.size = n;
    if (n >= 8) {
      k.head = load8(p);
      k.tail = load8(p + n - 8);
    } else if (n >= 4) {
      k.head = load4(p);
      k.tail = load4(p + n - 4);
    } else if (n > 0) {
      k.head = static_cast<unsigned char>(p[0]) |
               std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    }
    // Two products side by side and a fold of the high bits down: on the
    // path of every lookup, so short (the slot and the tag take low and
    // high bits of the fold).
    std::uint64_t h = k.head * 0x9e3779b97f4a7c15ULL ^ (k.tail + n) * 0xc2b2ae3d27d4eb4fULL;
    // The middle of a long name, in whole words (the last may overlap the
    // tail).
    for (std::size_t i = 8; i + 8 < n; i += 8) h = mix(h ^ load8(p + i));
    k.hash = h ^ h >> 29;
    return k;
  }

  void grow() {
    slots.assign(std::max<std::size_t>(64, 2 * slots.size()), slot{});
    mask = slots.size() - 1;
    for (std::size_t id = 0; id < names.size(); ++id) {
      const entry& e = names[id];
      const std::uint64_t hash = keyOf(std::string_view(e.data, e.size)).hash;
      std::size_t i = hash & mask;
      while (slots[i].id != noId) i = (i + 1) & mask;
      slots[i] = {static_cast<std::uint32_t>(hash >> 32), static_cast<int>(id)};
    }
  }

  std::vector<slot> slots;
  std::size_t mask = 0;
  std::vector<entry> names;  // by id
};

#endif  // FDPRESERVE_NAME_TABLE_H
