#include "input_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "failure.h"
#include "files.h"
#include "names.h"

namespace {

[[noreturn]] void cannotRead(int error) {
  throw failure("cannot read '" + input + "': " + std::strerror(error));
}

// The number of lines of text, as splitLines counts them.
std::size_t countLines(std::string_view text) {
  std::size_t count = 0;
  for (const char* at = text.data(), *end = at + text.size(); at != end; ++count) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    at = lf == nullptr ? end : static_cast<const char*>(lf) + 1;
  }
  return count;
}

}  // namespace

std::string readInput() {
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      openFile(input, "rb"), &std::fclose);
  if (!file) cannotRead(errno);

  std::string text;
  constexpr std::size_t chunk = std::size_t{1} << 20;
  // A regular file's size is known: room for it (and the last, short read)
  // at once spares the copies of a growing buffer. The reads still go on to
  // the end of the file, whatever its size has become.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(pathOf(input), error);
  if (!error && size < text.max_size() / 2) text.reserve(static_cast<std::size_t>(size) + chunk);
  for (;;) {
    const std::size_t used = text.size();
    text.resize(used + chunk);
    const std::size_t got = std::fread(&text[used], 1, chunk, file.get());
    text.resize(used + got);
    if (got < chunk) break;
  }
  if (std::ferror(file.get())) cannotRead(errno != 0 ? errno : EIO);
  return text;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(countLines(text));
  forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}
