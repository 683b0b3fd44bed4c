// The temporary file of spilled bytes: written whole blocks at a time,
// read back a page at a time into a cache that maps each page to one slot.
#include "explain/spilled_bytes.h"

#include <climits>
#include <stdexcept>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace {
constexpr std::size_t noPage = ~std::size_t{0};
}

std::unique_ptr<spilledBytes> spilledBytes::make(std::size_t pages) {
  std::FILE* const f = std::tmpfile();
  if (f == nullptr) return nullptr;
  // Whole blocks are written and single pages read: the stream's own
  // buffer would only copy them again.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return std::unique_ptr<spilledBytes>(new spilledBytes(f, pages));
}

spilledBytes::spilledBytes(std::FILE* f, std::size_t pages) : file(f), most(pages) {}

// The pages read at once are those of every list that the text reads in
// turn; a cache in proportion to what was written keeps a small spill from
// taking more room than it gave.
void spilledBytes::makeCache() {
  std::size_t slots = 2;
  while (slots < most && (slots << pageBits) * 16 < written) slots <<= 1;
  tags.assign(slots, noPage);
  newer.assign(slots / 2, 0);
  cache.reset(new std::uint8_t[slots << pageBits]);
}

spilledBytes::~spilledBytes() { std::fclose(file); }

bool spilledBytes::append(const std::uint8_t* bytes, std::size_t n) {
  // Offsets are given to fseek as a long, which has 32 bits on some
  // systems.
  if (n > static_cast<std::size_t>(LONG_MAX) - written) return false;
  if (std::fseek(file, static_cast<long>(written), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, n, file) != n)
    return false;
  written += n;
  return true;
}

void spilledBytes::load(std::size_t page, std::size_t slot) {
  const std::size_t start = page << pageBits;
  if (start >= written) throw std::runtime_error("packed details: past their end");
  const std::size_t n = written - start < pageSize ? written - start : pageSize;
  tags[slot] = noPage;
  std::uint8_t* const into = &cache[slot << pageBits];
#if defined(__unix__) || defined(__APPLE__)
  // One call instead of a seek and a read.
  const ssize_t got = pread(fileno(file), into, n, static_cast<off_t>(start));
  if (got < 0 || static_cast<std::size_t>(got) != n)
    throw std::runtime_error("packed details: cannot read them back");
#else
  if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 ||
      std::fread(into, 1, n, file) != n)
    throw std::runtime_error("packed details: cannot read them back");
#endif
  tags[slot] = page;
}
