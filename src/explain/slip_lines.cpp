#include "explain/slip_lines.h"

#include <algorithm>
#include <cstring>

#include "base/intrinsics.h"
#include "text/input_format.h"

namespace {

// For each bit of from, the first bit after it that is not in over (the
// bytes passed over; no bit of from is in over); carry is such a bit not
// yet seen, from the blocks before, and is left so for the next.
std::uint64_t landings(std::uint64_t over, std::uint64_t from, std::uint64_t& carry) {
  const std::uint64_t start = from << 1 | carry;
  const std::uint64_t sum = over + start;
  carry = (from >> 63) | std::uint64_t{sum < over};
  return sum & ~over;
}

// The line of body that holds the byte at (a name that ends its line
// empty is flagged at the line's LF).
slipLines::line lineAround(std::string_view body, std::size_t at, std::size_t number) {
  const char* const begin = body.data();
  const std::size_t size = body.size();
  std::size_t first = at;
  while (first != 0 && begin[first - 1] != '\n') --first;
  if (at != 0 && begin[at] == '\n') --at;
  std::size_t end = at;
  while (end != size && begin[end] != '\n') ++end;
  if (end != size && end > first && begin[end - 1] == '\r') --end;
  return {number, first, end};
}

}  // namespace

slipLines findSlipLines(std::string_view body, bool notes) {
  slipLines found;
  const char* const begin = body.data();
  const std::size_t size = body.size();
  std::size_t linesBefore = 0;  // the LFs before the block
  const auto flag = [&](std::size_t at, std::size_t number) {
    if (!found.lines.empty() && found.lines.back().number == number) return;
    found.lines.push_back(lineAround(body, at, number));
  };
  // Runs not ended yet: after a comma or an arrow, after a line's start,
  // after an arrow, and up to the LF after a comma and after an arrow.
  std::uint64_t afterSeparator = 0, afterStart = 1, afterArrow = 0, commaLine = 0, arrowLine = 0;
  std::uint64_t afterName = 0;
  std::uint64_t dashBefore = 0, lfBefore = 1;  // bit 0: the byte before the block is a '-', an LF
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
    // The byte after the block tells for its last byte.
    const char next = at + 64 < size ? begin[at + 64] : '\0';
    const auto after = [&](std::uint64_t mask, char ch) {
      return mask >> 1 | std::uint64_t{next == ch} << 63;
    };
    const std::uint64_t arrows = m.gt & (m.dash << 1 | dashBefore);  // their '>'
    const std::uint64_t arrowDashes = m.dash & after(m.gt, '>');
    dashBefore = m.dash >> 63;
    const std::uint64_t odd = slipBytes(m, next, valid);
    // A name is empty when the next separator or line end follows its own
    // start with nothing but blanks (and a CR) between: a line's first
    // name when it ends at a comma or an arrow, any other name always.
    const std::uint64_t separators = m.comma | arrows;
    const std::uint64_t inName = valid & ~(m.space | m.comma | m.lf | m.cr | arrowDashes | arrows);
    const std::uint64_t named = inName | separators | m.lf;
    const std::uint64_t empty =
        (landings(~named, separators, afterSeparator) & (separators | m.lf)) |
        (landings(~named, m.lf, afterStart) & separators);
    const std::uint64_t secondArrows = landings(~(arrows | m.lf), arrows, afterArrow) & arrows;
    // The kind of each line, at its LF: the last comma or arrow before it.
    const std::uint64_t withComma = landings(~(m.lf | m.comma), m.comma, commaLine) & m.lf;
    const std::uint64_t withArrow = landings(~(m.lf | arrows), arrows, arrowLine) & m.lf;
    found.dependencies += static_cast<std::size_t>(bitCount(withArrow));
    found.schemas += static_cast<std::size_t>(bitCount(withComma & ~withArrow));
    std::uint64_t slips = odd | empty | secondArrows;
    if (notes) {
      // A blank with a name's bytes on both sides, and the LF of a line
      // that has neither comma nor arrow and is not empty.
      slips |= landings(m.space, inName & after(m.space, ' '), afterName) & inName;
      slips |= m.lf & ~withComma & ~withArrow & ~(m.lf << 1 | lfBefore);
    }
    lfBefore = m.lf >> 63;
    for (; slips != 0; slips &= slips - 1) {
      const int i = lowestSetBit(slips);
      const std::uint64_t below = (std::uint64_t{1} << i) - 1;
      flag(at + static_cast<std::size_t>(i),
           linesBefore + static_cast<std::size_t>(bitCount(m.lf & below)) + 1);
    }
    linesBefore += static_cast<std::size_t>(bitCount(m.lf));
  }
  // A last line without its LF: the runs still open end with it.
  if (size != 0 && begin[size - 1] != '\n') {
    if (arrowLine != 0)
      ++found.dependencies;
    else if (commaLine != 0)
      ++found.schemas;
    if (afterSeparator != 0 || (notes && arrowLine == 0 && commaLine == 0))
      flag(size - 1, linesBefore + 1);
  }
  return found;
}

slipLines slipLinesAt(std::string_view body, std::vector<slipPlace> flagged, std::size_t schemas,
                      std::size_t dependencies) {
  std::sort(flagged.begin(), flagged.end(),
            [](const slipPlace& a, const slipPlace& b) { return a.line < b.line; });
  slipLines found;
  found.schemas = schemas;
  found.dependencies = dependencies;
  for (const slipPlace& p : flagged)
    if (found.lines.empty() || found.lines.back().number != p.line)
      found.lines.push_back(lineAround(body, p.at, p.line));
  return found;
}

compiled compileNoting(std::string_view text, textPlaces& places, slipLines& flagged) {
#ifdef __EMSCRIPTEN__
  // The page's build, which keeps its code small, scans for the lines once
  // the text is compiled.
  compiled c = compileText(text, &places);
  flagged = findSlipLines(withoutByteOrderMark(text), true);
  return c;
#else
  const std::string_view body = withoutByteOrderMark(text);
  std::vector<slipPlace> slips;
  compiled c = compileText(text, places, slips);
  const auto blankInside = [](std::string_view n) { return n.find(' ') != n.npos; };
  // (The names are trimmed: a blank among their bytes is inside one.)
  if (std::any_of(places.names.begin(), places.names.end(), blankInside) ||
      places.nameBytes.find(' ') != std::string::npos)
    flagged = findSlipLines(body, true);
  else
    flagged = slipLinesAt(body, std::move(slips), c.schemas.size(), c.lefts.size());
  return c;
#endif
}
