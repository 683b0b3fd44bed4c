#include "loaders.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

bool isDependency(std::string_view line) {
  return line.find("->") != std::string_view::npos;
}

bool isSchema(std::string_view line) {
  return !isDependency(line) && line.find(',') != std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The attribute set that the text constructor of set makes from text, built
// straight from the view: every piece between commas, trimmed, in order.
// (Trimming the whole text first only strips blanks that trimming the first
// and the last piece strips anyway.) hash receives a hash of the names.
set<std::string> parseNames(std::string_view text, std::size_t& hash) {
  std::vector<std::string> names;
  names.reserve(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')));
  hash = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece = trimmed(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    hash = mix(hash, std::hash<std::string_view>{}(piece));
    names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  hash = mix(hash, names.size());
  return set<std::string>::fromMembers(std::move(names));
}

// Appends each value that equals no member yet. Equal values have equal
// hashes, so only members with the same hash are compared: loading stays
// linear where push alone would compare every line with all before it.
template <typename T>
class distinctAppender {
 public:
  void add(T value, std::size_t hash) {
    if (2 * (result.getN() + 1) > static_cast<int>(slots.size())) grow();
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      slot& s = slots[i];
      if (s.index < 0) {
        s = {hash, result.getN()};
        result.pushNew(std::move(value));
        return;
      }
      if (s.hash == hash && result.begin()[s.index] == value) return;
    }
  }
  set<T> take() { return std::move(result); }

 private:
  struct slot {
    std::size_t hash = 0;
    int index = -1;
  };

  void grow() {
    std::vector<slot> old(std::max<std::size_t>(64, 2 * slots.size()));
    old.swap(slots);
    mask = slots.size() - 1;
    for (const slot& s : old) {
      if (s.index < 0) continue;
      std::size_t i = s.hash & mask;
      while (slots[i].index >= 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  set<T> result;
  std::vector<slot> slots;
  std::size_t mask = 0;
};

}  // namespace

set<set<std::string>> CreateDecomposition(
    const std::vector<std::string_view>& lines) {
  distinctAppender<set<std::string>> schemas;
  for (std::string_view line : lines) {
    if (!isSchema(line)) continue;
    std::size_t hash;
    set<std::string> schema = parseNames(line, hash);
    schemas.add(std::move(schema), hash);
  }
  return schemas.take();
}

set<dependancy> CreateDepset(const std::vector<std::string_view>& lines) {
  distinctAppender<dependancy> dependencies;
  for (std::string_view line : lines) {
    // The side texts of dependancy's text constructor: before and after
    // the first "->" (a later one stays in the right side).
    const std::size_t arrow = line.find("->");
    if (arrow == std::string_view::npos) continue;
    std::size_t leftHash, rightHash;
    set<std::string> left = parseNames(line.substr(0, arrow), leftHash);
    set<std::string> right = parseNames(line.substr(arrow + 2), rightHash);
    dependencies.add(dependancy(std::move(left), std::move(right)), mix(leftHash, rightHash));
  }
  return dependencies.take();
}
