// File names as the tool keeps them: byte strings, UTF-8 on Windows, where
// the system takes names as UTF-16 and the narrow C calls would go through
// the console's code page (elsewhere the bytes are passed on unchanged);
// and files that replace another whole or not at all.
#ifndef FDPRESERVE_FILES_H
#define FDPRESERVE_FILES_H

#include <cstdio>
#include <filesystem>
#include <string>

// The name that stands for standard input as INPUT and for standard output
// as REPORT; "./-" names a file called "-".
extern const char* const standardStream;  // "-"

// fopen(name, mode), with name as UTF-8 on Windows. Sets errno on failure.
std::FILE* openFile(const std::string& name, const char* mode);

// The path named by name, as UTF-8 on Windows.
std::filesystem::path pathOf(const std::string& name);

// The regular file that writing to name would change, symbolic links
// followed, as a path that may not exist yet: true and the path in file
// when name leads to a regular file or to nothing; false when it leads to
// something else (a FIFO, a device, a folder, a loop of links), which is
// written in place.
bool replaceableFile(const std::string& name, std::filesystem::path& file);

// A file made beside another to take its place whole: created exclusively
// in the same folder under a name that cannot clash, written through
// stream(), closed, then renamed over the file it replaces, so that other
// processes see the old bytes or the new ones and never a part. Until it
// is moved into place it is removed on destruction, and SIGINT, SIGTERM,
// SIGHUP and SIGXFSZ (on Windows the console's Ctrl-C, Ctrl-Break and
// close) remove it and then end the process as the signal would have; a
// signal that was ignored stays ignored. Not copyable; one at a time.
class replacementFile {
 public:
  replacementFile() = default;
  replacementFile(const replacementFile&) = delete;
  replacementFile& operator=(const replacementFile&) = delete;
  ~replacementFile();

  // Creates the file beside target, open for writing in text mode, with
  // target's permission bits or, when target does not exist, the default
  // ones under the umask. 0, or the errno of the failure: EACCES as well
  // when target exists and may not be written.
  int create(const std::filesystem::path& target);
  std::FILE* stream() const { return out; }
  // Hands what the stream holds so far to the system and asks it to start
  // writing those bytes to the disk, without waiting for them: where a
  // rename over an existing file would write them out first (ext4), the
  // disk works while the caller does, and the rename finds them written;
  // a file that replaces none is left to the system's own write-out.
  // Changes no byte, and nothing that a crash leaves: the file is not in
  // place yet. A failure shows in the stream's error indicator, for close().
  void startWriteOut();
  // Flushes and closes the stream: 0 or the errno of the first failure.
  int close();
  // Renames the closed file over target: 0 or the errno of the failure.
  int moveOver(const std::filesystem::path& target);

 private:
  void remove();
  std::filesystem::path name;  // empty when there is no file
  std::FILE* out = nullptr;
  bool replaces = false;  // the target existed when the file was made
};

#ifdef _WIN32
// The UTF-8 form of a UTF-16 string from the system.
std::string toUtf8(const wchar_t* text);
#endif

// For files_posix.cpp and files_win32.cpp: the name of the attempt-th try
// at a replacement file, a bare name without a folder.
namespace filesDetail {
std::filesystem::path uniqueName(unsigned long processId, unsigned attempt);
}

#endif  // FDPRESERVE_FILES_H
