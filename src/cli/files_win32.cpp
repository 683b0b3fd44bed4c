// Files on Windows: names are kept as UTF-8 and handed to the system as
// UTF-16; a replacement file is made with CreateFileW(CREATE_NEW) and put
// in place with MoveFileExW(MOVEFILE_REPLACE_EXISTING), and the console's
// Ctrl-C, Ctrl-Break and close remove it while it exists.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "cli/files.h"

namespace fs = std::filesystem;

namespace {

std::wstring toUtf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
  return out;
}

// The errno that the C library gives for the system's error codes that
// making, writing or renaming a file meets.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:  // access denied, a sharing violation, a lock
      return EACCES;
  }
}

// The replacement file's name while it exists, for the console handler,
// which runs on a thread of its own. The file is opened with
// FILE_SHARE_DELETE, so that it can be removed while open.
const wchar_t* volatile pending = nullptr;

// Returns FALSE: the next handler, the system's own, ends the process.
BOOL WINAPI removeOnConsoleEvent(DWORD) {
  if (const wchar_t* name = pending) DeleteFileW(name);
  return FALSE;
}

void arm(const wchar_t* name) {
  pending = name;
  SetConsoleCtrlHandler(removeOnConsoleEvent, TRUE);
}

void disarm() {
  SetConsoleCtrlHandler(removeOnConsoleEvent, FALSE);
  pending = nullptr;
}

}  // namespace

std::FILE* openFile(const std::string& name, const char* mode) {
  const std::wstring wideName = toUtf16(name);
  if (wideName.empty() && !name.empty()) {
    errno = EINVAL;  // not UTF-8
    return nullptr;
  }
  std::wstring wideMode;
  for (const char* at = mode; *at != '\0'; ++at) wideMode += static_cast<wchar_t>(*at);
  return _wfopen(wideName.c_str(), wideMode.c_str());
}

fs::path pathOf(const std::string& name) { return toUtf16(name); }

std::string toUtf8(const wchar_t* text) {
  const int size = static_cast<int>(std::wcslen(text));
  if (size == 0) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

bool replaceableFile(const std::string& name, fs::path& file) {
  const std::wstring wide = toUtf16(name);
  if (wide.empty()) return false;  // not UTF-8: fails in place
  // A device (NUL, CON, COM1) or a pipe has a full name under \\.\.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (got == 0 || got >= length || full.compare(0, 4, L"\\\\.\\") == 0) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    file = wide;
    return true;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    file = wide;
    return true;
  }
  // A symbolic link: the file it leads to takes the new bytes.
  const HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring target(size, L'\0');
  const DWORD written =
      size == 0 ? 0 : GetFinalPathNameByHandleW(handle, target.data(), size, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (written == 0 || written >= size) return false;
  target.resize(written);
  file = target;
  return true;
}

int replacementFile::create(const fs::path& target) {
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
      _waccess(target.c_str(), 2) != 0)
    return errno;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    fs::path candidate =
        target.parent_path() / filesDetail::uniqueName(GetCurrentProcessId(), attempt);
    handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      name = std::move(candidate);
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 99) return errnoOf(error);
  }
  arm(name.c_str());
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_TEXT);
  if (fd < 0) {
    CloseHandle(handle);
    remove();
    return EMFILE;
  }
  out = _fdopen(fd, "w");
  if (out == nullptr) {
    const int error = errno;
    _close(fd);
    remove();
    return error;
  }
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  return 0;
}

// Windows writes a replaced file's data as it sees fit: nothing to start.
void replacementFile::startWriteOut() { std::fflush(out); }

int replacementFile::moveOver(const fs::path& target) {
  if (!MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    return errnoOf(GetLastError());
  disarm();
  name.clear();
  return 0;
}

void replacementFile::remove() {
  if (name.empty()) return;
  DeleteFileW(name.c_str());
  disarm();
  name.clear();
}

#endif  // _WIN32
