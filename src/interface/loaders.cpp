#include "interface/loaders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "base/hash.h"
#include "base/intrinsics.h"
#include "base/probe.h"
#include "text/input_format.h"

namespace {

bool isDependency(std::string_view line) { return classify(line).kind == lineKind::dependency; }
bool isSchema(std::string_view line) { return classify(line).kind == lineKind::schema; }

// The attribute set that the text constructor of set makes from text,
// built straight from the view. hash receives a hash of the names.
set<std::string> parseNames(std::string_view text, std::uint64_t& hash) {
  set<std::string> names;
  names.reserve(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')));
  hash = 0;
  forEachName(text, [&](std::string_view name) {
    hash = mixIn(hash, std::hash<std::string_view>{}(name));
    // Names may repeat: this is the text constructor's set, not push's.
    names.pushNew(std::string(name));
  });
  hash = mixIn(hash, static_cast<std::uint64_t>(names.getN()));
  return names;
}

// Appends each value that equals no member yet. Equal values have equal
// hashes, so only members with the same hash are compared: loading stays
// linear where push alone would compare every line with all before it.
// The table is sized once for the most values there can be and never
// grows; calloc spares clearing it when the memory comes fresh from the
// system.
template <typename T>
class distinctAppender {
 public:
  explicit distinctAppender(std::size_t most) : slots(nullptr, &std::free) {
    const std::size_t size = tableSizeFor(most);
    slots.reset(static_cast<slot*>(std::calloc(size, sizeof(slot))));
    if (!slots) throw std::bad_alloc();
    mask = size - 1;
    result.reserve(most);
  }

  // Values wait in a short queue while their slots are fetched from
  // memory: on a large table nearly every first probe is a cache miss.
  // They are added in the order given.
  void add(T value, std::uint64_t hash) {
    if (waiting == lag) place(queue[next]);
    queue[next] = {std::move(value), hash};
    prefetchForWrite(slots.get() + (static_cast<std::size_t>(hash) & mask));
    next = (next + 1) % lag;
    if (waiting < lag) ++waiting;
  }
  set<T> take() {
    for (std::size_t i = (next + lag - waiting) % lag; waiting > 0; i = (i + 1) % lag, --waiting)
      place(queue[i]);
    return std::move(result);
  }

 private:
  // index is the member's position plus one; 0 marks a free slot.
  struct slot {
    std::uint32_t tag;
    std::uint32_t index;
  };
  struct pending {
    T value;
    std::uint64_t hash = 0;
  };

  void place(pending& p) {
    const auto tag = static_cast<std::uint32_t>(p.hash >> 32);
    slot& s = slots.get()[probe(static_cast<std::size_t>(p.hash), mask, [&](std::size_t i) {
      const slot& t = slots.get()[i];
      return t.index == 0 || (t.tag == tag && result.begin()[t.index - 1] == p.value);
    })];
    if (s.index != 0) return;
    result.pushNew(std::move(p.value));
    s = {tag, static_cast<std::uint32_t>(result.getN())};
  }

  static constexpr std::size_t lag = 16;
  pending queue[lag];
  std::size_t next = 0, waiting = 0;

  set<T> result;
  std::unique_ptr<slot, void (*)(void*)> slots;
  std::size_t mask = 0;
};

// The number of lines that pass test.
template <typename Lines, typename Test>
std::size_t countOf(const Lines& lines, Test test) {
  std::size_t count = 0;
  lines([&](std::string_view line) { count += test(line) ? 1 : 0; });
  return count;
}

// The tables are sized for the lines of their kind, counted first: that
// costs a quick scan and keeps every reservation to what can be used.
template <typename Lines>
set<set<std::string>> decompositionOf(const Lines& lines) {
  distinctAppender<set<std::string>> schemas(countOf(lines, isSchema));
  lines([&](std::string_view line) {
    if (!isSchema(line)) return;
    std::uint64_t hash;
    set<std::string> schema = parseNames(line, hash);
    schemas.add(std::move(schema), hash);
  });
  return schemas.take();
}

template <typename Lines>
set<dependancy> depsetOf(const Lines& lines) {
  distinctAppender<dependancy> dependencies(countOf(lines, isDependency));
  lines([&](std::string_view line) {
    // The side texts of dependancy's text constructor: before and after
    // the first "->" (a later one stays in the right side).
    const std::size_t arrow = classify(line).arrow;
    if (arrow == std::string_view::npos) return;
    std::uint64_t leftHash, rightHash;
    set<std::string> left = parseNames(line.substr(0, arrow), leftHash);
    set<std::string> right = parseNames(line.substr(arrow + 2), rightHash);
    dependencies.add(dependancy(std::move(left), std::move(right)), mixIn(leftHash, rightHash));
  });
  return dependencies.take();
}

// The lines of a whole text, handed to a visitor one by one.
auto linesOf(std::string_view text) {
  return [text](auto visit) { forEachLine(withoutByteOrderMark(text), visit); };
}

}  // namespace

set<set<std::string>> CreateDecomposition(std::string_view text) {
  return decompositionOf(linesOf(text));
}

set<dependancy> CreateDepset(std::string_view text) { return depsetOf(linesOf(text)); }
