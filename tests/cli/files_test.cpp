/*
 * Checks how replacementFile swaps a file for a new one: create makes a new file beside the
 * target, the text goes through stream, close ends the writing and moveOver gives the new file the
 * target's name. Until that last step the old file must stay whole, and an object that ends before
 * it must take its new file away. Each check works in a temporary folder and looks at both the
 * target's text and the folder's listing, where a leftover would show.
 */
#include "cli/files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Folders are listed in no set order, so the tests compare whole lists only where one name is
// expected, and just the count where there are two.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(nameOf(entry.path().filename()));
  return names;
}

TEST(ReplacementFile, TakesThePlaceOfTheFileOrIsRemoved) {
  tempDir dir;
  const fs::path target = pathOf(dir.path("report.txt"));
  writeFile(dir.path("report.txt"), "old\n");
  {
    // The block ends without close or moveOver, so the destructor alone has to remove the new
    // file.
    replacementFile next;
    ASSERT_EQ(next.create(target), 0);
    EXPECT_EQ(namesIn(dir.dir()).size(), 2u) << "the new file beside the old one";
    std::fputs("abandoned\n", next.stream());
  }
  EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(readFile(dir.path("report.txt")), "old\n");

  replacementFile next;
  ASSERT_EQ(next.create(target), 0);
  std::fputs("new\n", next.stream());
  ASSERT_EQ(next.close(), 0);
  ASSERT_EQ(next.moveOver(target), 0);
  EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(readFile(dir.path("report.txt")), textMode("new\n"));
}

// The replaced file's permission bits stay, whether or not the new file
// had them already under the umask (the mode is changed only when it
// differs).
TEST(ReplacementFile, KeepsThePermissionBitsOfTheFileItReplaces) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no such bits";
#else
  tempDir dir;
  // A file made with no mode asked for shows what the current umask leaves, so the first mode
  // below matches it under any umask.
  writeFile(dir.path("fresh.txt"), "");
  const fs::perms fresh = fs::status(pathOf(dir.path("fresh.txt"))).permissions();
  using p = fs::perms;
  const fs::perms modes[] = {fresh, p::owner_read | p::owner_write,
                             p::owner_all | p::group_read | p::group_exec | p::others_exec,
                             p::owner_read | p::owner_write | p::group_read | p::others_read};
  for (const fs::perms mode : modes) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<unsigned>(mode)));
    const fs::path target = pathOf(dir.path("report.txt"));
    writeFile(dir.path("report.txt"), "old\n");
    // Set before create, so that the old file already has the mode to be kept. The next round
    // writes this file again, which the owner's write bit in the listed modes allows.
    fs::permissions(target, mode);
    replacementFile next;
    ASSERT_EQ(next.create(target), 0);
    std::fputs("new\n", next.stream());
    ASSERT_EQ(next.close(), 0);
    ASSERT_EQ(next.moveOver(target), 0);
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(readFile(dir.path("report.txt")), "new\n");
  }
#endif
}

// A signal that stops the run while the new file exists removes it and ends
// the process as the signal does; one that the caller ignores stays
// ignored, and the file then takes its place.
TEST(ReplacementFile, SignalsThatStopTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sends no such signals";
#else
  static const struct {
    int signal;
    bool ignored;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
    tempDir dir;
    const fs::path target = pathOf(dir.path("report.txt"));
    writeFile(dir.path("report.txt"), "old\n");
    // The signal has to end a process, so a child takes it and the test lives on to read its
    // status and the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Ignored before create, as a caller would have arranged it before the run began.
      if (c.ignored) signal(c.signal, SIG_IGN);
      replacementFile next;
      if (next.create(target) != 0) _exit(2);
      std::fputs("new\n", next.stream());
      // Unless ignored, this must not return. If it did, the child would go on to exit by itself,
      // and the check for WIFSIGNALED would fail. _exit keeps the child from running destructors
      // or the rest of the tests.
      raise(c.signal);
      _exit(next.close() == 0 && next.moveOver(target) == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(readFile(dir.path("report.txt")), "new\n");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(readFile(dir.path("report.txt")), "old\n");
    }
    EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"report.txt"});
  }
#endif
}

}  // namespace
