// Characters of a name for the notes and the written names: a valid UTF-8
// sequence is one character, any other byte is one on its own. A no-break
// space is U+00A0 in UTF-8 (C2 A0) or a byte A0 that is not part of such a
// sequence (Windows-1250 and Latin-1 write it so).
#ifndef FDPRESERVE_CHARACTERS_H
#define FDPRESERVE_CHARACTERS_H

#include <cstddef>
#include <string_view>

// The length of the character that starts at byte i of s (i < s.size()).
inline std::size_t characterAt(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned lead = byte(i);
  std::size_t length = 1;
  unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (i + length > s.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned next = byte(i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 1;
  }
  return length;
}

inline bool isNoBreakSpace(std::string_view character) {
  return character == "\xC2\xA0" || character == "\xA0";
}

#endif  // FDPRESERVE_CHARACTERS_H
