#include "explain/slip_lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/intrinsics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum kindBit : unsigned {
  lfBit = 1,
  commaBit = 2,
  gtBit = 4,
  dashBit = 8,
  spaceBit = 16,
  crBit = 32,
  oddBit = 64
};

constexpr std::array<unsigned char, 256> kinds() {
  std::array<unsigned char, 256> table{};
  for (unsigned byte = 0; byte < 0x20; ++byte) table[byte] = oddBit;
  for (const char ch : std::string_view("\x7F\xA0\xE2(){}=#"))
    table[static_cast<unsigned char>(ch)] = oddBit;
  table['\n'] = lfBit;
  table[','] = commaBit;
  table['>'] = gtBit;
  table['-'] = dashBit;
  table[' '] = spaceBit;
  table['\r'] = crBit;
  return table;
}
constexpr std::array<unsigned char, 256> kindOf = kinds();

}  // namespace

slipMasks portableSlipMasks(const char* block) {
  slipMasks m{};
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t k = kindOf[static_cast<unsigned char>(block[i])];
    m.lf |= (k & lfBit) << i;
    m.comma |= (k & commaBit) >> 1 << i;
    m.gt |= (k & gtBit) >> 2 << i;
    m.dash |= (k & dashBit) >> 3 << i;
    m.space |= (k & spaceBit) >> 4 << i;
    m.cr |= (k & crBit) >> 5 << i;
    m.odd |= (k & oddBit) >> 6 << i;
  }
  return m;
}

slipMasks findSlipMasks(const char* block) {
#if defined(__SSE2__)
  const auto eq = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const auto bits = [](__m128i v, int shift) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
  };
  slipMasks m{};
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int shift = 16 * k;
    // The bytes up to 0x1F, LF and CR among them (taken out below).
    __m128i odd = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    for (const char ch : {'\x7F', '\xA0', '\xE2', '(', ')', '{', '}', '=', '#'})
      odd = _mm_or_si128(odd, eq(v, ch));
    m.lf |= bits(eq(v, '\n'), shift);
    m.comma |= bits(eq(v, ','), shift);
    m.gt |= bits(eq(v, '>'), shift);
    m.dash |= bits(eq(v, '-'), shift);
    m.space |= bits(eq(v, ' '), shift);
    m.cr |= bits(eq(v, '\r'), shift);
    m.odd |= bits(odd, shift);
  }
  m.odd &= ~(m.lf | m.cr);
  return m;
#else
  return portableSlipMasks(block);
#endif
}

slipLines findSlipLines(std::string_view body) {
  slipLines found;
  const char* const begin = body.data();
  const std::size_t size = body.size();
  std::size_t number = 0, lineBegin = 0;
  // On the line so far: a comma, the first arrow, a slip; and whether the
  // name being read holds a byte other than blanks, '-' and '>'.
  bool comma = false, arrow = false, flagged = false, named = false;
  const auto lineEnd = [&](std::size_t end) {  // end: the LF, or the end of the text
    ++number;
    flagged |= (comma || arrow) && !named;
    if (arrow)
      ++found.dependencies;
    else if (comma)
      ++found.schemas;
    if (flagged) {
      std::size_t last = end;
      if (end < size && last > lineBegin && begin[last - 1] == '\r') --last;
      found.lines.push_back({number, lineBegin, last});
    }
    lineBegin = end + 1;
    comma = arrow = flagged = named = false;
  };
  std::uint64_t dashBefore = 0;  // bit 0: the byte before the block is a '-'
  char padded[64];
  for (std::size_t at = 0; at < size; at += 64) {
    const std::size_t n = std::min<std::size_t>(64, size - at);
    const char* block = begin + at;
    if (n < 64) {
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, block, n);
      block = padded;
    }
    const slipMasks m = findSlipMasks(block);
    const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    const std::uint64_t arrows = m.gt & (m.dash << 1 | dashBefore);
    dashBefore = m.dash >> 63;
    // A CR that ends no line and a '-' before a blank are slips too (the
    // byte after the block tells for its last byte).
    const char next = at + 64 < size ? begin[at + 64] : '\0';
    const std::uint64_t lfAfter = m.lf >> 1 | std::uint64_t{next == '\n'} << 63;
    const std::uint64_t spaceAfter = m.space >> 1 | std::uint64_t{next == ' '} << 63;
    const std::uint64_t odd = (m.odd | (m.cr & ~lfAfter) | (m.dash & spaceAfter)) & valid;
    std::uint64_t pending = valid & ~(m.space | m.comma | m.lf | m.cr | m.dash | m.gt);
    for (std::uint64_t events = m.lf | m.comma | arrows | odd; events != 0; events &= events - 1) {
      const int i = lowestSetBit(events);
      const std::uint64_t bit = std::uint64_t{1} << i;
      named |= (pending & (bit - 1)) != 0;
      pending &= ~(bit - 1);
      if (odd & bit) {
        flagged = true;
      } else if (m.lf & bit) {
        lineEnd(at + static_cast<std::size_t>(i));
      } else {
        // A comma or an arrow ends a name; a second arrow is a slip.
        flagged |= !named || (arrow && (m.comma & bit) == 0);
        named = false;
        if (m.comma & bit)
          comma = true;
        else
          arrow = true;
      }
    }
    named |= pending != 0;
  }
  if (size != 0 && begin[size - 1] != '\n') lineEnd(size);
  return found;
}
