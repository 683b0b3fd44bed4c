// Files for the tests: a fresh directory that is removed with everything in
// it at the end of the test, and whole-file reads and writes of raw bytes.
#ifndef FDPRESERVE_TESTS_TEMP_DIR_H
#define FDPRESERVE_TESTS_TEMP_DIR_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

// The bytes of the file at path; throws when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

class tempDir {
 public:
  tempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fdpreserve-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary directory");
    root = pattern;
  }
  ~tempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  tempDir(const tempDir&) = delete;
  tempDir& operator=(const tempDir&) = delete;

  // The absolute path of name inside the directory.
  std::string path(const std::string& name) const { return (root / name).string(); }
  const std::filesystem::path& dir() const { return root; }

 private:
  std::filesystem::path root;
};

#endif  // FDPRESERVE_TESTS_TEMP_DIR_H
