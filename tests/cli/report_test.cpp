#include "cli/report.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "temp_dir.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// The verdicts as Windows-1250 bytes, written out independently of report.cpp.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}
const std::string preserved =
    bytes({0x66, 0xFC, 0x67, 0x67, 0xF5, 0x73, 0xE9, 0x67, 0xF5, 0x72, 0x7A, 0xF5});
const std::string notPreserved = bytes({0x6E, 0x65, 0x6D, 0x20}) + preserved;

TEST(Report, VerdictTexts) {
  EXPECT_EQ(std::string(preservedText), preserved);
  EXPECT_EQ(std::string(notPreservedText), notPreserved);
}

TEST(Report, ExactBytes) {
  static const struct {
    const char* name;
    std::string text;
    bool verdict;
    std::string expected;
  } cases[] = {
      {"no lines, preserved", "", true, "\n" + preserved + "\n"},
      {"no lines, not preserved", "", false, "\n" + notPreserved + "\n"},
      {"two lines", "A,B\nA->B", true, "A,B\nA->B\n\n" + preserved + "\n"},
      {"two lines with CR LF", "A,B\r\nA->B\r\n", true, "A,B\nA->B\n\n" + preserved + "\n"},
      {"mixed line ends", "A\r\nB\nC\r", false, "A\nB\nC\r\n\n" + notPreserved + "\n"},
      {"one empty line", "\n", false, "\n\n" + notPreserved + "\n"},
      {"empty lines around CR LF", "\n\r\n\n", true, "\n\n\n\n" + preserved + "\n"},
      {"CRs that end no line", "\rA\rB\r\r\nC\r\r\n\r", true,
       "\rA\rB\r\nC\r\n\r\n\n" + preserved + "\n"},
      {"bytes copied unchanged", "A\0B\n\xF5\r\r\n\xEF\xBB\xBF  x ,"s, true,
       "A\0B\n\xF5\r\n\xEF\xBB\xBF  x ,\n\n"s + preserved + "\n"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(reportBytes(std::string_view(c.text), c.verdict) == c.expected) << c.name;
}

class Write : public ::testing::Test {
 protected:
  void SetUp() override {
    input = dir.path("in.txt");
    writeFile(input, text);
  }
  const std::string text = "A,B\r\nA->B\r\n";
  tempDir dir;
  std::string input, output;  // the two file names of the run
};

TEST_F(Write, ReplacesALongerReport) {
  output = dir.path("report.txt");
  writeFile(output, std::string(10000, 'x'));
  write(false, text, input, output);
  EXPECT_EQ(readFile(output), textMode("A,B\nA->B\n\n" + notPreserved + "\n"));
  EXPECT_EQ(readFile(input), text);
}

TEST_F(Write, Failures) {
  std::filesystem::create_directory(pathOf(dir.path("folder")));
  std::filesystem::create_hard_link(pathOf(input), pathOf(dir.path("hard.txt")));
  const std::string same = "it is the input file '" + input + "'";
  static const struct {
    const char* output;  // relative names are inside the test's directory
    const char* why;     // nullptr: the report is the input file
  } cases[] = {
      {"missing/report.txt", "No such file or directory"},
#ifdef _WIN32
      // The C library of Windows gives other reasons; there is no full device.
      {"folder", "Permission denied"},
      {"in.txt/report.txt", "No such file or directory"},
#else
      {"folder", "Is a directory"},
      {"in.txt/report.txt", "Not a directory"},
      {"/dev/full", "No space left on device"},
#endif
      {"in.txt", nullptr},
      {"folder/../in.txt", nullptr},
      {"hard.txt", nullptr},
  };
  for (const auto& c : cases) {
    output = c.output[0] == '/' ? c.output : dir.path(c.output);
    SCOPED_TRACE(output);
    try {
      write(true, text, input, output);
      ADD_FAILURE() << "no failure";
    } catch (const failure& f) {
      EXPECT_EQ(std::string(f.what()), "cannot write '" + output + "': " + (c.why ? c.why : same));
    }
    EXPECT_EQ(readFile(input), text);
  }
}

TEST_F(Write, SymbolicLinkToTheInput) {
  std::error_code error;
  std::filesystem::create_symlink(pathOf(input), pathOf(dir.path("link.txt")), error);
  if (error) GTEST_SKIP() << "cannot make a symbolic link here: " << error.message();
  output = dir.path("link.txt");
  try {
    write(true, text, input, output);
    ADD_FAILURE() << "no failure";
  } catch (const failure& f) {
    EXPECT_EQ(std::string(f.what()),
              "cannot write '" + output + "': it is the input file '" + input + "'");
  }
  EXPECT_EQ(readFile(input), text);
}

// Two names of one special file: not compared by inode, but still the same
// file, and the check must not depend on the kind of file.
TEST_F(Write, SameSpecialFile) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  input = device;
  output = device;
  try {
    write(true, text, input, output);
    ADD_FAILURE() << "no failure";
  } catch (const failure& f) {
    EXPECT_EQ(std::string(f.what()),
              "cannot write '" + device + "': it is the input file '" + device + "'");
  }
}

// The report begun before its verdict: the copy goes into the new file at
// once, so the text may be gone by the time the verdict comes; the old
// report stays whole until then, and a run that ends before the verdict
// leaves it and nothing else.
TEST_F(Write, CopyWrittenBeforeTheVerdict) {
  output = dir.path("report.txt");
  const std::string old = "the old report\n";
  const std::string expected = textMode("A,B\nA->B\n\n" + notPreserved + "\n");
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "ended before the verdict");
    writeFile(output, old);
    {
      std::string copy = text;
      pendingReport pending(copy, input, output);
      EXPECT_TRUE(pending.copied());
      copy.assign(copy.size(), '?');  // no longer read
      std::string().swap(copy);
      EXPECT_EQ(readFile(output), old);
      if (finished) pending.finish(false);
    }
    EXPECT_EQ(readFile(output), finished ? expected : old);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u) << "the input and the report only";
  }
}

// Where the report is not made beside the old one, it is written whole
// once the verdict is known, from the text, which must still be there.
TEST_F(Write, NothingCopiedBeforeTheVerdictOnStandardOutputOrADevice) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  for (const std::string& to : {std::string("-"), device}) {
    SCOPED_TRACE(to);
    pendingReport pending(text, input, to);
    EXPECT_FALSE(pending.copied());
  }
}

}  // namespace
