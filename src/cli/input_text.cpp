#include "cli/input_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/failure.h"
#include "cli/files.h"

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error) {
  throw failure("cannot read '" + name + "': " + std::strerror(error));
}

// The number of lines of text, as splitLines counts them.
std::size_t countLines(std::string_view text) {
  std::size_t count = 0;
  for (const char *at = text.data(), *end = at + text.size(); at != end; ++count) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    at = lf == nullptr ? end : static_cast<const char*>(lf) + 1;
  }
  return count;
}

std::string readStandardInput() {
#ifdef _WIN32
  // In text mode a CR LF would lose its CR and a Ctrl-Z end the input.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  errno = 0;
  std::string text = readAll(stdin, 0);
  if (std::ferror(stdin))
    throw failure(std::string("cannot read standard input: ") +
                  std::strerror(errno != 0 ? errno : EIO));
  return text;
}

}  // namespace

std::string readAll(std::FILE* file, std::size_t expected) {
  // The expected bytes in place, read straight into the text.
  std::string text(expected, '\0');
  std::size_t got = 0;
  while (got < expected) {
    const std::size_t read = std::fread(&text[got], 1, expected - got, file);
    if (read == 0) break;
    got += read;
  }
  if (got < expected) {
    text.resize(got);  // the file has shrunk, or a read failed
    return text;
  }
  // Whatever comes after them: a file that has grown, or a pipe.
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    text.append(buffer.data(), read);
    if (read < buffer.size()) break;
  }
  return text;
}

std::string readInput(const std::string& name) {
  if (name == standardStream) return readStandardInput();
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openFile(name, "rb"), &std::fclose);
  if (!file) cannotRead(name, errno);
  // Unbuffered: a read of the file's size goes to the system as one read
  // straight into the text, not as a read of whole buffers and a copy of
  // the rest through the stream's own buffer.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  // A regular file is read at its size; anything else (a pipe, a FIFO, a
  // device) from nothing expected.
  std::size_t expected = 0;
  std::error_code error;
  if (std::filesystem::is_regular_file(pathOf(name), error)) {
    const std::uintmax_t size = std::filesystem::file_size(pathOf(name), error);
    if (!error && size < std::string().max_size() / 2) expected = static_cast<std::size_t>(size);
  }
  std::string text = readAll(file.get(), expected);
  if (std::ferror(file.get())) cannotRead(name, errno != 0 ? errno : EIO);
  return text;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(countLines(text));
  forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}
