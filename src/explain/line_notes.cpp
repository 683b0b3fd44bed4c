/*
 * Checks the text and names of input lines for probable typing slips and appends a line of text
 * for each finding to a string the caller owns. Names go through slipsIn, which reduces each one
 * to a set of bits; onNames then keeps the first name for each bit and reports it. Findings are
 * filtered by kept, so an object made for warnings drops the milder ones, while one made for notes
 * writes both sorts.
 */
#include "explain/line_notes.h"

#include "base/join.h"
#include "explain/characters.h"
#include "explain/written_names.h"

namespace {

// Each value serves both as a bit position in the result of slipsIn and as an index into the array
// in onNames; slips has to stay last because it is the count.
enum slip : unsigned { empty, blank, tab, control, noBreakSpace, arrow, bracket, slips };

unsigned slipsIn(std::string_view n) {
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
    else if (byte == 0xA0)
      found |= 1u << noBreakSpace;  // confirmed below
    before = ch;
  }
  // The byte A0 alone proves nothing, since in UTF-8 it also ends other characters, such as "à"
  // (C3 A0). The provisional bit is therefore cleared and set again only where a whole character
  // is a no-break space; names without that byte skip this second walk.
  if (found & (1u << noBreakSpace)) {
    found &= ~(1u << noBreakSpace);
    for (std::size_t i = 0; i < n.size();) {
      const std::size_t length = characterAt(n, i);
      if (isNoBreakSpace(n.substr(i, length))) found |= 1u << noBreakSpace;
      i += length;
    }
  }
  return found;
}

// An "=" with something other than blanks on both sides of it.
bool equalsBetweenNames(std::string_view text) {
  // Only the first '=' counts: "A=B" passes, but "=A=B" does not, as nothing stands to the left of
  // its first one.
  const std::size_t at = text.find('=');
  if (at == std::string_view::npos) return false;
  const auto filled = [](std::string_view s) {
    return s.find_first_not_of(" \t") != std::string_view::npos;
  };
  return filled(text.substr(0, at)) && filled(text.substr(at + 1));
}

// An arrow written otherwise: a Unicode arrow (U+2192, U+27F6), "=>", or
// "->" with a blank inside or a dash (U+2013, U+2014) for its '-'.
bool looksLikeAnArrow(std::string_view text) {
  for (const char* other :
       {"\xE2\x86\x92", "\xE2\x9F\xB6", "=>", "- >", "\xE2\x80\x93>", "\xE2\x80\x94>"})
    if (text.find(other) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// Both strings are held by reference, so they must outlive this object.
lineNotes::lineNotes(const std::string& name, std::string& textOut, which kept)
    : prefix(name), out(textOut), keep(kept) {}

void lineNotes::byteOrderMark(std::size_t line) {
  note(line, false,
       "UTF-8 byte-order mark at the start of the input; it is not part of the first name");
}

void lineNotes::wholeInput(std::size_t schemas, std::size_t dependencies) {
  if (schemas == 0 && dependencies > 0)
    note(1, true,
         "dependencies but no schema: a schema is a line of names separated by ','; a "
         "dependency that is not trivial is lost");
  if (schemas > 0 && dependencies == 0)
    note(1, true, "schemas but no dependency: a dependency is a line with '->'");
}

void lineNotes::ignored(std::size_t line, std::string_view text) {
  // Blank lines get no note; '\r' is in the set so that a carriage return left on such a line does
  // not make it count as filled.
  if (text.find_first_not_of(" \t\r\f\v") == std::string_view::npos) return;
  // The arrow is tested before '=' because "A => B" satisfies both tests, and only this branch
  // gives a warning.
  if (looksLikeAnArrow(text)) {
    note(line, true, "ignored line that looks like a dependency: the arrow is written '->'");
  } else if (equalsBetweenNames(text)) {
    note(line, false,
         "ignored line that looks like a schema or a dependency: names are separated by ',' "
         "and sides by '->'");
  } else {
    note(line, false, "ignored line: it holds neither ',' nor '->'");
  }
}

void lineNotes::schema(std::size_t line, std::string_view text,
                       const std::vector<std::string_view>& names) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first != std::string_view::npos && text[first] == '#')
    note(line, true, "a line starting with '#' is read as a schema: there are no comments");
  onNames(line, names, true);
}

void lineNotes::names(std::size_t line, const std::vector<std::string_view>& names,
                      const std::vector<std::string_view>& outsideSchemas) {
  onNames(line, names, false);
  // kept(false) holds only in notes mode, so an object that gives warnings never reaches outside
  // and needs no hints.
  if (!outsideSchemas.empty() && kept(false)) outside(line, outsideSchemas);
}

void lineNotes::onNames(std::size_t line, const std::vector<std::string_view>& names,
                        bool schemaLine) {
  // The first name with each slip, in one pass over the bytes.
  const std::string_view* with[slips] = {};
  for (const std::string_view& n : names) {
    const unsigned found = slipsIn(n);
    // For the names "a b", "c d" and "e->f", blank points to "a b" and arrow to "e->f"; "c d" is
    // not reported. The pointers refer to elements of names, which stays unchanged here.
    for (unsigned k = 0; k < slips; ++k)
      if ((found >> k & 1) && with[k] == nullptr) with[k] = &n;
  }
  if (with[empty] != nullptr)
    note(line, true, "empty name: a ',' with nothing before or after it, or a side with no name");
  if (with[blank] != nullptr)
    noteOnName(line, false, *with[blank], "holds a blank: names are separated by ','");
  if (with[tab] != nullptr)
    noteOnName(line, true, *with[tab], "holds a tab: only blanks around a name are removed");
  if (with[control] != nullptr) noteOnName(line, true, *with[control], "holds a control byte");
  if (with[noBreakSpace] != nullptr)
    noteOnName(line, true, *with[noBreakSpace],
               "holds a no-break space: only blanks around a name are removed");
  if (with[arrow] != nullptr)
    noteOnName(line, true, *with[arrow], "holds '->': a dependency has one arrow");
  // On a schema line this is a warning; on a dependency it is a mere note, dropped in warnings
  // mode.
  if (with[bracket] != nullptr)
    noteOnName(line, schemaLine, *with[bracket],
               "holds a bracket or '=': a line is a plain list of names");
}

// The note on the names of a dependency that stand in no schema, with what
// each probably meant, where the other names tell.
void lineNotes::outside(std::size_t line, const std::vector<std::string_view>& names) {
  // The label is fixed as "note" because names calls this in notes mode only.
  start(line);
  out += names.size() == 1 ? "note: name " : "note: names ";
  join(
      names, [&](std::string_view n) { appendName(out, n); }, [&] { out += ", "; });
  out += names.size() == 1 ? " stands" : " stand";
  out += " in no schema: the dependency can only be kept if it is trivial";
  for (const std::string_view n : names) {
    // hints is dereferenced unchecked, so hintsFrom must have been called by now. A name without a
    // hint adds nothing to the line.
    const std::string meant = hints->meant(n);
    if (meant.empty()) continue;
    out += "; ";
    if (names.size() > 1) {
      appendName(out, n);
      out += ": ";
    }
    out += "did you mean " + meant + "?";
  }
  out += '\n';
}

void lineNotes::start(std::size_t line) {
  out += prefix;
  out += ':';
  out += std::to_string(line);
  out += ": ";
}

void lineNotes::note(std::size_t line, bool warning, const char* why) {
  if (!kept(warning)) return;
  start(line);
  // The label follows the mode, not the warning argument: a slip grave enough to warn about still
  // reads "note" among the notes.
  out += keep == which::notes ? "note: " : "warning: ";
  out += why;
  out += '\n';
}

void lineNotes::noteOnName(std::size_t line, bool warning, std::string_view name, const char* why) {
  if (!kept(warning)) return;
  start(line);
  out += keep == which::notes ? "note: name " : "warning: name ";
  appendName(out, name);
  out += ' ';
  out += why;
  out += '\n';
}
