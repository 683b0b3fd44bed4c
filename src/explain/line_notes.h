// The notes of the explanation on one line of the input: text that is
// probably a slip of typing (a byte-order mark, an ignored line that looks
// like a dependency, a name with a blank, a tab, a control byte, a second
// arrow or a bracket, an empty name, a name in no schema). Each kind of
// note at most once per line, in that order, naming the first such name.
// The notes never change a verdict.
#ifndef FDPRESERVE_LINE_NOTES_H
#define FDPRESERVE_LINE_NOTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "explain/written_names.h"

// Appends the notes, each a line "NAME:LINE: note: ...", to the text it
// is given.
class lineNotes {
 public:
  lineNotes(const std::string& name, std::string& text) : prefix(name), out(text) {}

  void byteOrderMark(std::size_t line) {
    note(line, "UTF-8 byte-order mark at the start of the input; it is not part of the first name");
  }

  void ignored(std::size_t line, std::string_view text) {
    if (text.find_first_not_of(" \t\r\f\v") == std::string_view::npos) return;
    if (text.find("\xE2\x86\x92") != std::string_view::npos ||
        text.find("=>") != std::string_view::npos || text.find("- >") != std::string_view::npos) {
      note(line, "ignored line that looks like a dependency: the arrow is written '->'");
    } else if (equalsBetweenNames(text)) {
      note(line,
           "ignored line that looks like a schema or a dependency: names are separated by ',' "
           "and sides by '->'");
    } else {
      note(line, "ignored line: it holds neither ',' nor '->'");
    }
  }

  // The names of a schema or of both sides of a dependency, as written.
  void names(std::size_t line, const std::vector<std::string_view>& names,
             const std::vector<std::string_view>& outsideSchemas) {
    // The first name with each slip, in one pass over the bytes.
    const std::string_view* with[slips] = {};
    for (const std::string_view& n : names) {
      const unsigned found = slipsIn(n);
      for (unsigned k = 0; k < slips; ++k)
        if ((found >> k & 1) && with[k] == nullptr) with[k] = &n;
    }
    if (with[empty] != nullptr)
      note(line, "empty name: a ',' with nothing before or after it, or a side with no name");
    if (with[blank] != nullptr)
      noteOnName(line, *with[blank], "holds a blank: names are separated by ','");
    if (with[tab] != nullptr)
      noteOnName(line, *with[tab], "holds a tab: only blanks around a name are removed");
    if (with[control] != nullptr) noteOnName(line, *with[control], "holds a control byte");
    if (with[arrow] != nullptr)
      noteOnName(line, *with[arrow], "holds '->': a dependency has one arrow");
    if (with[bracket] != nullptr)
      noteOnName(line, *with[bracket], "holds a bracket or '=': a line is a plain list of names");
    if (!outsideSchemas.empty()) {
      start(line);
      out += outsideSchemas.size() == 1 ? "note: name " : "note: names ";
      bool firstName = true;
      for (const std::string_view n : outsideSchemas) {
        if (!firstName) out += ", ";
        firstName = false;
        appendName(out, n);
      }
      out += outsideSchemas.size() == 1 ? " stands" : " stand";
      out += " in no schema: the dependency can only be kept if it is trivial\n";
    }
  }

  void start(std::size_t line) {
    out += prefix;
    out += ':';
    out += std::to_string(line);
    out += ": ";
  }

 private:
  enum slip : unsigned { empty, blank, tab, control, arrow, bracket, slips };

  static unsigned slipsIn(std::string_view n) {
    if (n.empty()) return 1u << empty;
    unsigned found = 0;
    char before = 0;
    for (const char ch : n) {
      const auto byte = static_cast<unsigned char>(ch);
      if (ch == ' ')
        found |= 1u << blank;
      else if (ch == '\t')
        found |= 1u << tab;
      else if (byte < 0x20 || byte == 0x7F)
        found |= 1u << control;
      else if (ch == '>' && before == '-')
        found |= 1u << arrow;
      else if (ch == '(' || ch == ')' || ch == '{' || ch == '}' || ch == '=')
        found |= 1u << bracket;
      before = ch;
    }
    return found;
  }
  // An "=" with something other than blanks on both sides of it.
  static bool equalsBetweenNames(std::string_view text) {
    const std::size_t at = text.find('=');
    if (at == std::string_view::npos) return false;
    const auto filled = [](std::string_view s) {
      return s.find_first_not_of(" \t") != std::string_view::npos;
    };
    return filled(text.substr(0, at)) && filled(text.substr(at + 1));
  }

  void note(std::size_t line, const char* why) {
    start(line);
    out += "note: ";
    out += why;
    out += '\n';
  }
  void noteOnName(std::size_t line, std::string_view name, const char* why) {
    start(line);
    out += "note: name ";
    appendName(out, name);
    out += ' ';
    out += why;
    out += '\n';
  }

  const std::string& prefix;
  std::string& out;
};

#endif  // FDPRESERVE_LINE_NOTES_H
