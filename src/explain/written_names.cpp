#include "explain/written_names.h"

#include <string>
#include <string_view>

namespace {

bool writtenBare(std::string_view name) {
  if (name.empty() || name.find("->") != std::string_view::npos) return false;
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte == 0x7F) return false;
    if (ch == '\'' || ch == '\\' || ch == ':' || ch == ';' || ch == '(' || ch == ')') return false;
  }
  return true;
}

}  // namespace

void appendName(std::string& out, std::string_view name) {
  if (writtenBare(name)) {
    out += name;
    return;
  }
  static const char hex[] = "0123456789abcdef";
  out += '\'';
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '\'') {
      out += '\\';
      out += ch;
    } else if (ch == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += ch;
    }
  }
  out += '\'';
}
