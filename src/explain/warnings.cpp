#include "explain/warnings.h"

#include <vector>

#include "explain/line_notes.h"
#include "explain/slip_lines.h"
#include "text/input_format.h"

std::string warningsText(std::string_view text, std::string_view name) {
  // Most lines are clean: the blocks' masks tell which may not be, and
  // only those are divided into names for the notes.
  return warningsOnLines(text, name, findSlipLines(withoutByteOrderMark(text)));
}

std::string warningsOnLines(std::string_view text, std::string_view name, const slipLines& found) {
  std::string all;
  writeWarningsOnLines(
      text, name, found,
      [](std::string_view piece, void* to) { *static_cast<std::string*>(to) += piece; }, &all);
  return all;
}

void writeWarningsOnLines(std::string_view text, std::string_view name, const slipLines& found,
                          void (*write)(std::string_view piece, void* context), void* context) {
  writeWarningsOnBody(withoutByteOrderMark(text), name, found, write, context);
}

void writeWarningsOnBody(std::string_view body, std::string_view name, const slipLines& found,
                         void (*write)(std::string_view piece, void* context), void* context) {
  // Pieces of about this many bytes: an input that warns on every line
  // is not held whole a second time.
  constexpr std::size_t piece = std::size_t{1} << 16;
  const std::string prefix(name);
  std::string out;
  lineNotes notes(prefix, out, lineNotes::which::warnings);
  // The warning on the whole input stands first, on line 1.
  notes.wholeInput(found.schemas, found.dependencies);
  std::vector<std::string_view> names;
  const std::vector<std::string_view> noneOutside;
  const auto collect = [&](std::string_view n) { names.push_back(n); };
  for (const slipLines::line& l : found.lines) {
    const std::string_view line = body.substr(l.begin, l.end - l.begin);
    names.clear();
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) {
      notes.ignored(l.number, line);
    } else if (k.kind == lineKind::schema) {
      forEachName(line, collect);
      notes.schema(l.number, line, names);
    } else {
      forEachName(line.substr(0, k.arrow), collect);
      forEachName(line.substr(k.arrow + 2), collect);
      notes.names(l.number, names, noneOutside);
    }
    if (out.size() >= piece) {
      write(out, context);
      out.clear();
    }
  }
  if (!out.empty()) write(out, context);
}
