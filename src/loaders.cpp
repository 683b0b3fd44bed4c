#include "loaders.h"

#include <functional>
#include <unordered_map>

namespace {

bool isDependency(std::string_view line) {
  return line.find("->") != std::string_view::npos;
}

bool isSchema(std::string_view line) {
  return !isDependency(line) && line.find(',') != std::string_view::npos;
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashOf(const set<std::string>& names) {
  std::size_t h = static_cast<std::size_t>(names.getN());
  for (const std::string& name : names)
    h = mix(h, std::hash<std::string_view>{}(name));
  return h;
}

std::size_t hashOf(const dependancy& d) {
  return mix(hashOf(d.left()), hashOf(d.right()));
}

// Appends each value that equals no member yet. Equal values have equal
// hashes, so only members of the same hash are compared: loading stays
// linear where push alone would compare every line with all before it.
template <typename T>
class distinctAppender {
 public:
  void add(T value) {
    const std::size_t h = hashOf(value);
    const auto [first, last] = byHash.equal_range(h);
    for (auto it = first; it != last; ++it)
      if (result.begin()[it->second] == value) return;
    byHash.emplace(h, result.getN());
    result.pushNew(std::move(value));
  }
  set<T> take() { return std::move(result); }

 private:
  set<T> result;
  std::unordered_multimap<std::size_t, int> byHash;
};

}  // namespace

set<set<std::string>> CreateDecomposition(
    const std::vector<std::string_view>& lines) {
  distinctAppender<set<std::string>> schemas;
  for (std::string_view line : lines)
    if (isSchema(line)) schemas.add(set<std::string>(std::string(line)));
  return schemas.take();
}

set<dependancy> CreateDepset(const std::vector<std::string_view>& lines) {
  distinctAppender<dependancy> dependencies;
  for (std::string_view line : lines)
    if (isDependency(line)) dependencies.add(dependancy(std::string(line)));
  return dependencies.take();
}
