// Files for the tests: a fresh directory that is removed with everything in
// it at the end of the test, and whole-file reads and writes of raw bytes.
// Names are std::string as the tool takes them: UTF-8 on Windows.
#ifndef FDPRESERVE_TESTS_TEMP_DIR_H
#define FDPRESERVE_TESTS_TEMP_DIR_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/files.h"

// The name of path in the tool's spelling (UTF-8 on Windows).
inline std::string nameOf(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();
#else
  return path.string();
#endif
}

// The bytes of the file at path; throws when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

class tempDir {
 public:
  // A directory of a random name in the system's temporary folder; tests
  // that run in parallel never share one.
  tempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device device;
    std::mt19937_64 rng((std::uint64_t{device()} << 32) ^
                        static_cast<std::uint64_t>(
                            std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                        reinterpret_cast<std::uintptr_t>(this));
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          base / ("fdpreserve-" + std::to_string(rng() % 1000000000000u));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        root = candidate;
        return;
      }
      if (error) break;
    }
    throw std::runtime_error("cannot create a temporary directory");
  }
  ~tempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  tempDir(const tempDir&) = delete;
  tempDir& operator=(const tempDir&) = delete;

  // The absolute path of name inside the directory.
  std::string path(const std::string& name) const { return nameOf(root / pathOf(name)); }
  const std::filesystem::path& dir() const { return root; }

 private:
  std::filesystem::path root;
};

#endif  // FDPRESERVE_TESTS_TEMP_DIR_H
