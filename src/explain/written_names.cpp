/*
 * Writes a name bare or in single quotes with escapes. The whole name is tested first, so a bare
 * one is copied unchanged; otherwise a second walk escapes it piece by piece. Both walks advance
 * by characterAt's lengths, so bytes of one character are judged together.
 */
#include "explain/written_names.h"

#include <string>
#include <string_view>

#include "explain/characters.h"

namespace {

bool holdsNoBreakSpace(std::string_view name) {
  // In UTF-8 the byte A0 also ends other characters, such as à (C3 A0), so finding it only starts
  // the walk.
  if (name.find('\xA0') == std::string_view::npos) return false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = characterAt(name, i);
    if (isNoBreakSpace(name.substr(i, length))) return true;
    i += length;
  }
  return false;
}

bool writtenBare(std::string_view name) {
  if (name.empty() || name.find("->") != std::string_view::npos) return false;
  for (const char ch : name) {
    // Where char is signed, bytes from 0x80 up would be negative and pass as below 0x20.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte == 0x7F) return false;
    if (ch == '\'' || ch == '\\' || ch == ':' || ch == ';' || ch == '(' || ch == ')') return false;
  }
  return !holdsNoBreakSpace(name);
}

void appendHex(std::string& out, unsigned char byte) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

}  // namespace

void appendName(std::string& out, std::string_view name) {
  if (writtenBare(name)) {
    out += name;
    return;
  }
  out += '\'';
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = characterAt(name, i);
    const std::string_view character = name.substr(i, length);
    i += length;
    const char ch = character[0];
    const auto byte = static_cast<unsigned char>(ch);
    if (isNoBreakSpace(character)) {
      // Every byte gets its own escape: C2 A0 becomes \xc2\xa0.
      for (const char part : character) appendHex(out, static_cast<unsigned char>(part));
    } else if (ch == '\\' || ch == '\'') {
      out += '\\';
      out += ch;
    } else if (ch == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      appendHex(out, byte);
    } else {
      out += character;
    }
  }
  out += '\'';
}
