// What the two systems share in the handling of files: the name of the
// standard streams, the names of replacement files and the closing of
// their stream. files_posix.cpp and files_win32.cpp hold the rest.
#include "cli/files.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

const char* const standardStream = "-";

namespace filesDetail {

// A name no other run picks: the process id and a number mixed from the
// clock and the attempt, so that an attempt that meets a leftover file
// tries a name far from it. Hidden on POSIX systems.
std::filesystem::path uniqueName(unsigned long processId, unsigned attempt) {
  static const std::uint64_t start =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t mixed = start + 0x9E3779B97F4A7C15u * (attempt + 1);
  mixed ^= mixed >> 31;
  mixed *= 0xBF58476D1CE4E5B9u;
  mixed ^= mixed >> 29;
  static const char digits[] = "0123456789abcdef";
  std::string name = ".fdpreserve-" + std::to_string(processId) + "-";
  for (int shift = 44; shift >= 0; shift -= 4) name += digits[(mixed >> shift) & 15];
  return name + ".tmp";
}

}  // namespace filesDetail

replacementFile::~replacementFile() {
  if (out != nullptr) std::fclose(out);
  remove();
}

int replacementFile::close() {
  errno = 0;
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  const int writeError = errno;
  errno = 0;
  const bool closed = std::fclose(out) == 0;
  const int closeError = errno;
  out = nullptr;
  if (!written) return writeError != 0 ? writeError : EIO;
  if (!closed) return closeError != 0 ? closeError : EIO;
  return 0;
}
