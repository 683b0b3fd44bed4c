#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/input_text.h"
#include "run_tool.h"
#include "temp_dir.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

TEST(SplitLines, LineEnds) {
  static const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\n", {"A"}},
      {"A\nB", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\r\nB\nC\r\n", {"A", "B", "C"}},
      {"A\rB\n", {"A\rB"}},
      {"A\r", {"A\r"}},
      {"\r", {"\r"}},
      {"A\r\r\n", {"A\r"}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"A\n\n", {"A", ""}},
      {"A\n\nB\n", {"A", "", "B"}},
      {"A\n\r\n", {"A", ""}},
      {"\nA", {"", "A"}},
      {"   \n", {"   "}},
      {"A\0B\n\0"s, {"A\0B"s, "\0"s}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> got = splitLines(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines)
        << "text \"" << visible(c.text) << "\"";
  }
}

// Content whose every byte value occurs, NUL, CR and LF included.
std::string allBytes(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return out;
}

TEST(ReadInput, WholeContentInBinary) {
  constexpr std::size_t chunk = std::size_t{1} << 16;  // one read past the size
  const tempDir dir;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, chunk - 1, chunk, chunk + 1, 3 * chunk + 5}) {
    const std::string bytes = allBytes(size);
    const std::string input = dir.path("in");
    writeFile(input, bytes);
    const std::string got = readInput(input);
    EXPECT_EQ(got.size(), size);
    EXPECT_TRUE(got == bytes) << "file of " << size << " bytes";
  }
}

// The size the file had is only where the reads start: a file that has
// grown since (less expected than there is), shrunk (more), or a stream of
// unknown size (nothing expected) is read to its end all the same.
TEST(ReadAll, ContentWhateverWasExpected) {
  constexpr std::size_t chunk = std::size_t{1} << 16;
  const tempDir dir;
  static const struct {
    std::size_t size, expected;
  } cases[] = {
      {0, 0},
      {0, 10},
      {1, 0},
      {100, 100},
      {100, 99},
      {100, 101},
      {100, 5000},
      {chunk, 0},
      {chunk + 1, 1},
      {3 * chunk + 7, chunk},
      {3 * chunk + 7, 3 * chunk + 7},
      {3 * chunk + 7, 4 * chunk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.expected) + " expected");
    const std::string bytes = allBytes(c.size);
    writeFile(dir.path("in"), bytes);
    std::FILE* file = std::fopen(dir.path("in").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const std::string got = readAll(file, c.expected);
    EXPECT_FALSE(std::ferror(file));
    std::fclose(file);
    EXPECT_EQ(got.size(), c.size);
    EXPECT_TRUE(got == bytes);
  }
}

// A file cut short after its size was taken ends where it now ends.
TEST(ReadAll, FileTruncatedAfterItsSizeWasTaken) {
  const tempDir dir;
  const std::string bytes = allBytes(200000);
  writeFile(dir.path("in"), bytes);
  std::FILE* file = std::fopen(dir.path("in").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::error_code error;
  std::filesystem::resize_file(pathOf(dir.path("in")), 1234, error);
  if (error) {
    std::fclose(file);
    GTEST_SKIP() << "cannot cut an open file short here: " << error.message();
  }
  const std::string got = readAll(file, bytes.size());
  EXPECT_FALSE(std::ferror(file));
  std::fclose(file);
  EXPECT_TRUE(got == bytes.substr(0, 1234));
}

TEST(ReadInput, PipeReadToItsEnd) {
#ifdef _WIN32
  // A named pipe stands for the FIFO; it is written in pieces of 64 KiB.
  const std::string bytes = allBytes((std::size_t{1} << 20) + 12345);
  const namedPipeFeeder feeder(bytes);
  const std::string input = feeder.name();
  const std::string got = readInput(input);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
#else
  const tempDir dir;
  const std::string input = dir.path("fifo");
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  // More than one read's worth, written in small pieces.
  const std::string bytes = allBytes((std::size_t{1} << 20) + 12345);
  std::thread writer([&] {
    std::FILE* out = std::fopen(input.c_str(), "wb");
    if (out == nullptr) return;
    for (std::size_t at = 0; at < bytes.size(); at += 4000)
      std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(4000, bytes.size() - at), out);
    std::fclose(out);
  });
  const std::string got = readInput(input);
  writer.join();
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
#endif
}

TEST(ReadInput, FailuresNameTheFileAndTheReason) {
  const tempDir dir;
  writeFile(dir.path("file"), "A,B\n");
#ifndef _WIN32
  // Windows has no permission bits that keep the owner from reading.
  writeFile(dir.path("locked"), "A,B\n");
  ASSERT_EQ(chmod(dir.path("locked").c_str(), 0), 0);
  const bool root = geteuid() == 0;  // root reads anything
#endif
  // The C library of Windows gives other reasons for a directory and for a
  // file taken as a directory.
  static const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing", "No such file or directory"},
#ifdef _WIN32
      {"", "Permission denied"},  // the directory itself
      {"file/below", "No such file or directory"},
#else
      {"", "Is a directory"},
      {"file/below", "Not a directory"},
      {"locked", "Permission denied"},
#endif
  };
  for (const auto& c : cases) {
#ifndef _WIN32
    if (std::string(c.name) == "locked" && root) continue;
#endif
    const std::string input = dir.path(c.name);
    SCOPED_TRACE(input);
    try {
      readInput(input);
      ADD_FAILURE() << "no failure";
    } catch (const failure& f) {
      EXPECT_EQ(std::string(f.what()), "cannot read '" + input + "': " + c.reason);
    }
  }
}

}  // namespace
