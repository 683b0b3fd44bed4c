#include "explain/warnings.h"

#include <array>
#include <vector>

#include "explain/line_notes.h"
#include "text/input_format.h"

namespace {

// The bytes without which a name has no slip that warns, but for being
// empty: the control bytes with the tab, 0x7F, the last byte of a no-break
// space, the brackets and '='.
constexpr std::array<bool, 256> suspects() {
  std::array<bool, 256> table{};
  for (unsigned byte = 0; byte < 0x20; ++byte) table[byte] = true;
  for (const char ch : std::string_view("\x7F\xA0(){}="))
    table[static_cast<unsigned char>(ch)] = true;
  return table;
}
constexpr std::array<bool, 256> suspect = suspects();

// Whether a list of names holds a suspect byte or an empty name, in one
// pass over its bytes.
bool maySlip(std::string_view list) {
  bool slip = false, named = false;  // named: the piece so far holds more than blanks
  for (const char ch : list) {
    slip |= suspect[static_cast<unsigned char>(ch)];
    if (ch == ',') {
      slip |= !named;
      named = false;
    } else {
      named |= ch != ' ';
    }
  }
  return slip || !named;
}

// Most lines are clean: a pass over their bytes tells so, and only the
// others are divided into names for the notes.
bool mayWarn(std::string_view line, const classified& k) {
  if (k.kind == lineKind::schema) {
    const std::size_t first = line.find_first_not_of(" \t");
    return line[first] == '#' || maySlip(line);
  }
  return maySlip(line.substr(0, k.arrow)) || maySlip(line.substr(k.arrow + 2)) ||
         line.find("->", k.arrow + 2) != std::string_view::npos;
}

}  // namespace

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
      return;
    }
    (k.kind == lineKind::schema ? schemas : dependencies) += 1;
    if (!mayWarn(line, k)) return;
    if (k.kind == lineKind::schema) {
      forEachName(line, collect);
      notes.schema(number, line, names);
    } else {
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
