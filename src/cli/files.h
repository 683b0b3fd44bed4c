// File names as the tool keeps them: byte strings, UTF-8 on Windows, where
// the system takes names as UTF-16 and the narrow C calls would go through
// the console's code page. Elsewhere the bytes are passed on unchanged.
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

#ifdef _WIN32
// The UTF-8 form of a UTF-16 string from the system.
std::string toUtf8(const wchar_t* text);
#endif

#endif  // FDPRESERVE_FILES_H
