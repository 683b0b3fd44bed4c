#include <algorithm>
#include <string_view>

#include "text/compiled.h"
#include "text/input_format.h"
#include "text/name_table.h"

// Closes the list being appended to, its ids sorted and distinct.
void closeSorted(idLists& lists, std::size_t first) {
  const auto begin = lists.items.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(begin, lists.items.end());
  lists.items.erase(std::unique(begin, lists.items.end()), lists.items.end());
  lists.close();
}

// The indexes, once every list is in.
void finishCompiled(compiled& c, int names) {
  c.names = names;
  c.schemasOf = invert(c.schemas, c.names);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) == 0) c.unconditional.push_back(static_cast<int>(d));
}

namespace {

// The one pass from the text to the compiled form; when noting, places is
// filled in too. The plain instantiation keeps the fast path free of it.
template <bool noting>
compiled compileLines(std::string_view text, textPlaces* places) {
  compiled c;
  nameTable ids;
  // Appends the sorted distinct ids of the names of a comma-separated list.
  const auto add = [&](idLists& lists, std::string_view list, idLists* asWritten) {
    const std::size_t first = lists.items.size();
    forEachName(list, [&](std::string_view name) {
      if constexpr (noting) {
        const int before = ids.size();
        const int id = ids.idOf(name);
        if (id == before) places->names.push_back(name);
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
  finishCompiled(c, ids.size());
  return c;
}

}  // namespace

compiled compileText(std::string_view text, textPlaces* places) {
  return places != nullptr ? compileLines<true>(text, places) : compileLines<false>(text, nullptr);
}
