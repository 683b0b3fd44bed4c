#include "cli/files.h"

const char* const standardStream = "-";

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <stdio.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>

namespace {

std::wstring toUtf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
  return out;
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

std::filesystem::path pathOf(const std::string& name) { return toUtf16(name); }

std::string toUtf8(const wchar_t* text) {
  const int size = static_cast<int>(std::wcslen(text));
  if (size == 0) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

#else

std::FILE* openFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

std::filesystem::path pathOf(const std::string& name) { return name; }

#endif
