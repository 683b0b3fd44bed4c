#include "explain/warnings.h"

#include <vector>

#include "explain/line_notes.h"
#include "text/input_format.h"

std::string warningsText(std::string_view text, std::string_view name) {
  const std::string prefix(name);
  std::string lines;
  lineNotes notes(prefix, lines, text, lineNotes::which::warnings);
  std::size_t number = 0, schemas = 0, dependencies = 0;
  std::vector<std::string_view> names;
  const std::vector<std::string_view> noneOutside;
  const auto collect = [&](std::string_view n) { names.push_back(n); };
  forEachLine(withoutByteOrderMark(text), [&](std::string_view line) {
    ++number;
    names.clear();
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) {
      notes.ignored(number, line);
    } else if (k.kind == lineKind::schema) {
      ++schemas;
      forEachName(line, collect);
      notes.schema(number, line, names);
    } else {
      ++dependencies;
      forEachName(line.substr(0, k.arrow), collect);
      forEachName(line.substr(k.arrow + 2), collect);
      notes.names(number, names, noneOutside);
    }
  });
  // The warning on the whole input stands first, on line 1.
  std::string out;
  lineNotes(prefix, out, text, lineNotes::which::warnings).wholeInput(schemas, dependencies);
  return out.empty() ? lines : out + lines;
}
