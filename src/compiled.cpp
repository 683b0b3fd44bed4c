#include "compiled.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "input_format.h"

namespace {

// Interns names to dense ids with an open-addressing table; the views
// point into the sets or the text being compiled, which outlive the table.
class interner {
 public:
  // When names is given, a new name is appended to it.
  int idOf(std::string_view name, std::vector<std::string_view>* names = nullptr) {
    if (2 * static_cast<std::size_t>(count + 1) > slots.size()) grow();
    const std::size_t h = std::hash<std::string_view>{}(name);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      slot& s = slots[i];
      if (s.id == noId) {
        s = {name, h, count};
        if (names != nullptr) names->push_back(name);
        return count++;
      }
      if (s.hash == h && s.name == name) return s.id;
    }
  }
  int size() const { return count; }

 private:
  struct slot {
    std::string_view name;
    std::size_t hash = 0;
    int id = noId;
  };

  void grow() {
    std::vector<slot> old(std::max<std::size_t>(64, 2 * slots.size()));
    old.swap(slots);
    mask = slots.size() - 1;
    for (const slot& s : old) {
      if (s.id == noId) continue;
      std::size_t i = s.hash & mask;
      while (slots[i].id != noId) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  std::vector<slot> slots;
  std::size_t mask = 0;
  int count = 0;
};

// Closes the list being appended to, its ids sorted and distinct.
void closeSorted(idLists& lists, std::size_t first) {
  const auto begin = lists.items.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(begin, lists.items.end());
  lists.items.erase(std::unique(begin, lists.items.end()), lists.items.end());
  lists.close();
}

// Appends the sorted distinct ids of names to lists.
void add(idLists& lists, const set<std::string>& names, interner& ids) {
  const std::size_t first = lists.items.size();
  for (const std::string& name : names) lists.items.push_back(ids.idOf(name));
  closeSorted(lists, first);
}

// The indexes, once every list is in.
void finish(compiled& c, int names) {
  c.names = names;
  c.schemasOf = invert(c.schemas, c.names);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) == 0) c.unconditional.push_back(static_cast<int>(d));
}

}  // namespace

compiled compile(const set<set<std::string>>& D, const set<dependancy>& F) {
  compiled c;
  interner ids;
  for (const set<std::string>& schema : D) add(c.schemas, schema, ids);
  for (const dependancy& d : F) {
    add(c.lefts, d.left(), ids);
    add(c.rights, d.right(), ids);
  }
  finish(c, ids.size());
  return c;
}

namespace {

// The one pass from the text to the compiled form; when noting, places is
// filled in too. The plain instantiation keeps the fast path free of it.
template <bool noting>
compiled compileLines(std::string_view text, textPlaces* places) {
  compiled c;
  interner ids;
  // Appends the sorted distinct ids of the names of a comma-separated list.
  const auto add = [&](idLists& lists, std::string_view list, idLists* asWritten) {
    const std::size_t first = lists.items.size();
    forEachName(list, [&](std::string_view name) {
      if constexpr (noting) {
        const int id = ids.idOf(name, &places->names);
        lists.items.push_back(id);
        asWritten->items.push_back(id);
      } else {
        lists.items.push_back(ids.idOf(name));
      }
    });
    if constexpr (noting) asWritten->close();
    closeSorted(lists, first);
  };
  std::size_t number = 0;
  forEachLine(withoutByteOrderMark(text), [&](std::string_view line) {
    ++number;
    const classified k = classify(line);
    if (k.kind == lineKind::schema) {
      add(c.schemas, line, noting ? &places->schemasAsWritten : nullptr);
      if constexpr (noting) places->schemaLines.push_back(number);
    } else if (k.kind == lineKind::dependency) {
      add(c.lefts, line.substr(0, k.arrow), noting ? &places->leftsAsWritten : nullptr);
      add(c.rights, line.substr(k.arrow + 2), noting ? &places->rightsAsWritten : nullptr);
      if constexpr (noting) places->dependencyLines.push_back(number);
    }
  });
  finish(c, ids.size());
  return c;
}

}  // namespace

compiled compileText(std::string_view text, textPlaces* places) {
  return places != nullptr ? compileLines<true>(text, places) : compileLines<false>(text, nullptr);
}
