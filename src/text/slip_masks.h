// The masks of the bytes that the scan for slips looks at, 64 at a time:
// line ends, separators, blanks, CRs and the bytes that are slips on their
// own. Shared by the compile's one pass over the text (which flags the
// lines that may warn as it goes) and the explanation's scan for notes.
#ifndef FDPRESERVE_SLIP_MASKS_H
#define FDPRESERVE_SLIP_MASKS_H

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i of each mask is set where byte i of a block of 64 is of that kind.
// odd: a control byte other than LF and CR, 0x7F, 0xA0 (a no-break space
// ends in it), 0xE2 (the arrows and dashes start with it), a bracket, '='
// or '#'.
struct slipMasks {
  std::uint64_t lf, comma, gt, dash, space, cr, odd;
};

namespace slipMasksDetail {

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
inline constexpr std::array<unsigned char, 256> kindOf = kinds();

}  // namespace slipMasksDetail

// The masks of the 64 bytes at block from a walk over the bytes, on every
// platform.
inline slipMasks portableSlipMasks(const char* block) {
  using namespace slipMasksDetail;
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

#if defined(__SSE2__)
// The pieces of the SSE2 masks, for 16 bytes at a time.
namespace slipMasksSse2 {

inline __m128i eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// The bits of a compare's bytes, at shift in the block's mask.
inline std::uint64_t bits(__m128i v, int shift) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
}
// The odd bytes of v, and LF and CR, which are bytes up to 0x1F too.
inline __m128i oddBytes(__m128i v) {
  __m128i odd = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  for (const char ch : {'\x7F', '\xA0', '\xE2', '(', ')', '{', '}', '=', '#'})
    odd = _mm_or_si128(odd, eq(v, ch));
  return odd;
}

}  // namespace slipMasksSse2
#endif

// The same masks, SSE2 where the compiler targets it.
inline slipMasks findSlipMasks(const char* block) {
#if defined(__SSE2__)
  using namespace slipMasksSse2;
  slipMasks m{};
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int shift = 16 * k;
    const __m128i odd = oddBytes(v);  // LF and CR among them, taken out below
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

// What the compile's scan needs of a block: the LFs, commas and '>' bytes,
// and the bytes that flag their line whatever the names (slipBytes).
struct scanMasks {
  std::uint64_t lf, comma, gt, slips;
};

// The bytes of a block that flag their line whatever the names: an odd
// byte, a CR that ends no line and a '-' before a blank. next is the byte
// after the block ('\0' past the text's end), valid the bits of the
// block's bytes that are in the text.
inline std::uint64_t slipBytes(const slipMasks& m, char next, std::uint64_t valid) {
  const std::uint64_t lfAfter = m.lf >> 1 | std::uint64_t{next == '\n'} << 63;
  const std::uint64_t spaceAfter = m.space >> 1 | std::uint64_t{next == ' '} << 63;
  return (m.odd | (m.cr & ~lfAfter) | (m.dash & spaceAfter)) & valid;
}

// The scan masks of the 64 bytes at block, whose 65th byte block[64] is
// read too (the byte after the block, '\0' past the text's end); valid as
// for slipBytes. With SSE2, the flags are made in the vectors and leave
// them as one mask.
inline scanMasks findScanMasks(const char* block, std::uint64_t valid) {
#if defined(__SSE2__)
  using namespace slipMasksSse2;
  scanMasks m{};
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k + 1));
    const int shift = 16 * k;
    const __m128i lf = eq(v, '\n'), cr = eq(v, '\r');
    __m128i odd = _mm_andnot_si128(_mm_or_si128(lf, cr), oddBytes(v));
    odd = _mm_or_si128(odd, _mm_andnot_si128(eq(next, '\n'), cr));
    odd = _mm_or_si128(odd, _mm_and_si128(eq(v, '-'), eq(next, ' ')));
    m.lf |= bits(lf, shift);
    m.comma |= bits(eq(v, ','), shift);
    m.gt |= bits(eq(v, '>'), shift);
    m.slips |= bits(odd, shift);
  }
  m.slips &= valid;
  return m;
#else
  const slipMasks m = portableSlipMasks(block);
  return {m.lf, m.comma, m.gt, slipBytes(m, block[64], valid)};
#endif
}

#endif  // FDPRESERVE_SLIP_MASKS_H
