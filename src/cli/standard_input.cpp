/*
 * Each platform has its own body, but both examine standard input through its open handle and the
 * other file through its path, and compare only when both lookups succeed.
 */
#include "cli/standard_input.h"

#include "cli/files.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Only a disk file passes, so with a pipe or a console as standard input the answer is false.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return file != INVALID_HANDLE_VALUE && file != nullptr && GetFileType(file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file, &info) != 0;
}

}  // namespace

bool isStandardInput(const std::string& name) {
  BY_HANDLE_FILE_INFORMATION in = {}, named = {};
  if (!identify(GetStdHandle(STD_INPUT_HANDLE), in)) return false;
  // Access 0 is enough to query attributes, and FILE_FLAG_BACKUP_SEMANTICS lets a directory be
  // opened as well.
  const HANDLE file =
      CreateFileW(pathOf(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool known = identify(file, named);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return known && in.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         in.nFileIndexHigh == named.nFileIndexHigh && in.nFileIndexLow == named.nFileIndexLow;
}

#else
#include <sys/stat.h>
#include <unistd.h>

bool isStandardInput(const std::string& name) {
  struct stat in, named;
  return fstat(STDIN_FILENO, &in) == 0 && stat(name.c_str(), &named) == 0 &&
         in.st_dev == named.st_dev && in.st_ino == named.st_ino;
}

#endif
