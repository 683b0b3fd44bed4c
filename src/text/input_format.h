// The rules of the input format, written once for every reader of the
// text (the loaders, the text constructors of set and dependancy, the
// one-pass compiler and the report writer):
//  - lines: each run of bytes up to the next LF or the end of the text,
//    without the LF and without the CR of a CR LF pair; a text that ends
//    with LF has no further empty line, an empty text has no lines;
//  - kinds: a line with "->" is a dependency, split at its first "->"; a
//    line with "," and no "->" is a schema; any other line is ignored;
//  - names: a list is split at every ",", and each piece, with the space
//    character trimmed from both ends, is a name (empty pieces included);
//  - a UTF-8 byte-order mark at the very start of the text is an editor's
//    mark, not part of the first name; the report still copies it.
#ifndef FDPRESERVE_INPUT_FORMAT_H
#define FDPRESERVE_INPUT_FORMAT_H

#include <cstddef>
#include <string_view>

// Calls visit(line) for each line of text, in order. The views point into
// text.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) lf = text.size();
    std::size_t end = lf;
    if (lf < text.size() && end > start && text[end - 1] == '\r') --end;
    visit(text.substr(start, end - start));
    start = lf + 1;
  }
}

// text without a UTF-8 byte-order mark (EF BB BF) at its very start. The
// mark counts only there; anywhere else those bytes belong to a name.
inline std::string_view withoutByteOrderMark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

enum class lineKind { ignored, schema, dependency };

struct classified {
  lineKind kind;
  std::size_t arrow;  // where the first "->" starts; npos unless a dependency
};

// The kind of a line, from one pass over its bytes (on short lines that
// beats a library search per question).
inline classified classify(std::string_view line) {
  bool comma = false;
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* at = begin; at != end; ++at) {
    if (*at == ',') {
      comma = true;
    } else if (*at == '-' && at + 1 != end && at[1] == '>') {
      return {lineKind::dependency, static_cast<std::size_t>(at - begin)};
    }
  }
  return {comma ? lineKind::schema : lineKind::ignored, std::string_view::npos};
}

// The view [first, last) without the space characters at both ends.
inline std::string_view trimmed(const char* first, const char* last) {
  while (first != last && *first == ' ') ++first;
  while (last != first && last[-1] == ' ') --last;
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

// s without the space characters at both ends.
inline std::string_view trimmed(std::string_view s) {
  return trimmed(s.data(), s.data() + s.size());
}

// Calls visit(name) for every name of the comma-separated list, in order:
// k commas give k + 1 names, empty and repeated ones included. The views
// point into list. (Trimming the whole list first would strip only blanks
// that trimming its first and last piece strips anyway.) Names are short:
// a walk over the bytes beats a library search for each comma.
template <typename Visit>
void forEachName(std::string_view list, Visit visit) {
  const char* at = list.data();
  const char* const end = at + list.size();
  for (;;) {
    const char* const first = at;
    while (at != end && *at != ',') ++at;
    visit(trimmed(first, at));
    if (at == end) return;
    ++at;
  }
}

#endif  // FDPRESERVE_INPUT_FORMAT_H
