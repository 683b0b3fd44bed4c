#include "cli/report.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/failure.h"
#include "cli/files.h"

// Byte escapes keep the Windows-1250 bytes whatever this file's encoding.
const std::string_view preservedText = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
const std::string_view notPreservedText = "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";

namespace {

[[noreturn]] void cannotWrite(const std::string& report, const std::string& why) {
  throw failure("cannot write '" + report + "': " + why);
}

[[noreturn]] void cannotWrite(const std::string& report, int error) {
  cannotWrite(report, std::strerror(error != 0 ? error : EIO));
}

void put(std::FILE* out, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fputc('\n', out);
}

// The report on standard output, which stays open: all of it counts as
// written once it is flushed without an error.
void writeToStandardOutput(std::string_view text, bool verdict) {
#ifdef _WIN32
  // The bytes as on every other system, with no CR before a newline.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  errno = 0;
  writeReport(stdout, text, verdict);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw failure(std::string("cannot write standard output: ") +
                  std::strerror(errno != 0 ? errno : EIO));
}

// True when both names lead to one file: the same path, another spelling,
// a symbolic or a hard link. Opening the report would empty the input.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(pathOf(a), pathOf(b), error);
  if (same && !error) return true;
#ifndef _WIN32
  // Two files that exist, compared by device and inode: the answer is
  // final, and resolving both paths would cost a call per folder on them.
  if (!error) return false;
#endif
  // equivalent() declines to compare two special files (a FIFO, a device);
  // one path after resolving links is still one file.
  std::error_code errorA, errorB;
  const std::filesystem::path pathA = std::filesystem::canonical(pathOf(a), errorA);
  const std::filesystem::path pathB = std::filesystem::canonical(pathOf(b), errorB);
  if (!errorA && !errorB && pathA == pathB) return true;
#ifdef _WIN32
  // A device (NUL) or a named pipe has no file to resolve; one full name
  // is one of them.
  const std::filesystem::path fullA = std::filesystem::absolute(pathOf(a), errorA);
  const std::filesystem::path fullB = std::filesystem::absolute(pathOf(b), errorB);
  return !errorA && !errorB &&
         _wcsicmp(fullA.lexically_normal().c_str(), fullB.lexically_normal().c_str()) == 0;
#else
  return false;
#endif
}

}  // namespace

// Each line followed by an LF is the text itself but for the CR of each CR
// LF pair and an LF after a last line that has none (forEachLine's
// division), so the bytes between those CRs go out as they stand, in a
// handful of calls when the text has no CR LF.
void writeCopy(std::FILE* out, std::string_view text) {
  const char* from = text.data();  // the first byte not written yet
  const char* const end = from + text.size();
  for (const char* at = from; at != end;) {
    const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(end - at));
    if (cr == nullptr) break;
    at = static_cast<const char*>(cr) + 1;
    if (at == end || *at != '\n') continue;  // a CR inside a line, or at the end
    std::fwrite(from, 1, static_cast<std::size_t>(at - 1 - from), out);
    from = at;
  }
  std::fwrite(from, 1, static_cast<std::size_t>(end - from), out);
  if (!text.empty() && end[-1] != '\n') std::fputc('\n', out);
}

void writeVerdict(std::FILE* out, bool verdict) {
  put(out, "");
  put(out, verdict ? preservedText : notPreservedText);
}

void writeReport(std::FILE* out, std::string_view text, bool verdict) {
  writeCopy(out, text);
  writeVerdict(out, verdict);
}

namespace {

// The report written into the file itself: for what is not a regular file
// (a FIFO, a device), and where no new file can be made beside it.
void writeInPlace(std::string_view text, bool verdict, const std::string& report) {
  errno = 0;
  std::FILE* out = openFile(report, "w");
  if (out == nullptr) cannotWrite(report, errno);
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  writeReport(out, text, verdict);
  errno = 0;
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  const int writeError = errno;
  errno = 0;
  const bool closed = std::fclose(out) == 0;
  if (!written) cannotWrite(report, writeError);
  if (!closed) cannotWrite(report, errno);
}

}  // namespace

pendingReport::pendingReport(std::string_view text_, const std::string& input,
                             const std::string& report_)
    : text(text_), report(report_) {
  if (report == standardStream) return;
  if (input != standardStream && sameFile(input, report))
    cannotWrite(report, "it is the input file '" + input + "'");
  to = where::inPlace;
  if (!replaceableFile(report, file)) return;
  // The new report beside the old one, which stays as it was until the
  // new one is complete; the file is removed on every way out.
  const int error = next.create(file);
  // No new file in that folder (or the report may not be written): the
  // file itself, which gives the system's own answer.
  if (error == EACCES || error == EPERM || error == EROFS) return;
  if (error != 0) cannotWrite(report, error);
  to = where::replacing;
  writeCopy(next.stream(), text);
  // The copy goes to the disk during the analysis rather than within the
  // rename at its end.
  next.startWriteOut();
}

void pendingReport::finish(bool verdict) {
  switch (to) {
    case where::standardOutput:
      writeToStandardOutput(text, verdict);
      return;
    case where::inPlace:
      writeInPlace(text, verdict, report);
      return;
    case where::replacing:
      break;
  }
  writeVerdict(next.stream(), verdict);
  int error = next.close();
  if (error == 0) error = next.moveOver(file);
  if (error != 0) cannotWrite(report, error);
}

void write(bool verdict, std::string_view text, const std::string& input,
           const std::string& report) {
  pendingReport pending(text, input, report);
  pending.finish(verdict);
}
