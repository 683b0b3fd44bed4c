// End-to-end tests: the built tool run as a child process on small fixture
// files and on hostile files made at run time, its report compared byte for
// byte with the expected one, and every failure with its exact message.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/loaders.h"
#include "model.h"
#include "run_tool.h"
#include "temp_dir.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Text the tool writes to the console ends its lines the platform's way.
#ifdef _WIN32
const std::string eol = "\r\n";
#else
const std::string eol = "\n";
#endif

// The tool and the input folders by absolute names: the tool runs in a
// temporary folder, which on Windows may be on another drive.
const std::string binary = nameOf(fs::absolute(pathOf(FDPRESERVE_BINARY)));
const fs::path examplesDir = fs::absolute(pathOf(FDPRESERVE_EXAMPLES));
const fs::path fixturesDir = fs::absolute(pathOf(FDPRESERVE_FIXTURES));
const fs::path largeFixturesDir = fs::absolute(pathOf(FDPRESERVE_LARGE_FIXTURES));

bool exists(const std::string& path) { return fs::exists(pathOf(path)); }

const std::string preserved = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
const std::string notPreserved = "nem " + preserved;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAsan = true;
#else
constexpr bool underAsan = false;
#endif
#else
constexpr bool underAsan = false;
#endif

// The lines of an input, split here without the tool's code: up to each LF,
// without the CR just before it; nothing after a final LF.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const bool lineEnd = end != std::string::npos;
    if (!lineEnd) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (lineEnd && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string reportOf(const std::string& bytes, bool verdict) {
  std::string out;
  for (const std::string& line : linesOf(bytes)) out += line + "\n";
  return out + "\n" + (verdict ? preserved : notPreserved) + "\n";
}

// The verdict of the pass-by-pass model on what the loaders take from bytes.
bool modelVerdict(const std::string& bytes) {
  return modelRetain(CreateDecomposition(bytes), CreateDepset(bytes));
}

// Equal bytes, or where they first differ; large reports stay readable.
testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t at = static_cast<std::size_t>(diff.first - expected.begin());
  return testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << ", first difference at byte " << at << ": expected \"" << expected.substr(at, 40)
         << "\", got \"" << actual.substr(at, 40) << "\"";
}

std::string crlf(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Nothing but warnings on standard error: lines "NAME:LINE: warning: ..."
// and "fdpreserve: warning: ...".
testing::AssertionResult onlyWarnings(const std::string& err) {
  std::size_t from = 0;
  for (std::size_t end; (end = err.find(eol, from)) != std::string::npos; from = end + eol.size()) {
    const std::string line = err.substr(from, end - from);
    if (line.rfind("fdpreserve: warning: ", 0) == 0) continue;
    const std::size_t at = line.find(": warning: ");
    const std::size_t number = at == std::string::npos ? 0 : line.rfind(':', at - 1);
    if (at == std::string::npos || number == std::string::npos || number + 1 == at ||
        line.find_first_not_of("0123456789", number + 1) != at)
      return testing::AssertionFailure() << "not a warning: \"" << line << "\"";
  }
  if (from != err.size()) return testing::AssertionFailure() << "no line end: \"" << err << "\"";
  return testing::AssertionSuccess();
}

class E2e : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.path(name); }
  std::string make(const std::string& name, const std::string& bytes) const {
    writeFile(path(name), bytes);
    return path(name);
  }
  outcome run(std::vector<std::string> args) const {
    launch how;
    how.args = std::move(args);
    how.dir = nameOf(dir.dir());
    return runTool(binary, how);
  }
  outcome run(launch how) const {
    how.dir = nameOf(dir.dir());
    return runTool(binary, how);
  }
  // A run with exit status 0 whose report holds exactly expected, with CR
  // LF newlines on Windows, that prints nothing but warnings on the input.
  void expectReport(const outcome& r, const std::string& report,
                    const std::string& expected) const {
    EXPECT_FALSE(r.timedOut) << "the tool did not finish within the time guard";
    EXPECT_EQ(r.status, 0) << "signal " << r.signal << ", stderr: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(onlyWarnings(r.err));
    ASSERT_TRUE(exists(report));
    EXPECT_TRUE(sameBytes(textMode(expected), readFile(report)));
  }
  // One line on stderr, nothing on stdout, exit status 1.
  static void expectFailure(const outcome& r, const std::string& message) {
    EXPECT_EQ(r.status, 1) << "signal " << r.signal;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fdpreserve: " + message + eol);
  }
  void expectUnreadable(const std::string& input, const std::string& reason) const;
  void runReplacementCases(bool posixOnly, std::vector<std::string>& skipped) const;

  tempDir dir;
};

std::vector<fs::path> inputsIn(const fs::path& folder) {
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".txt") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

fs::path reportFileOf(fs::path input) { return input.replace_extension(".report"); }

// Every example and every fixture next to its hand-checked report.
TEST_F(E2e, InputsGiveTheirExpectedReports) {
  for (const fs::path& folder : {examplesDir, fixturesDir}) {
    const std::vector<fs::path> inputs = inputsIn(folder);
    EXPECT_GE(inputs.size(), 3u) << nameOf(folder);
    for (const fs::path& input : inputs) {
      SCOPED_TRACE(nameOf(input));
      const outcome r = run({nameOf(input), path("report.txt")});
      expectReport(r, path("report.txt"), readFile(nameOf(reportFileOf(input))));
    }
  }
}

// Inputs once reported as slow, kept as they were reported: their report
// and their --explain within a guard against a hang. They stay apart from
// the fixtures, which every other end-to-end test, the page's test and the
// fuzzer's seeds take up too: --explain=all on star-into-chain.txt writes
// its 4,000-step chain for each of 4,000 dependencies, some 300 MB.
TEST_F(E2e, InputsOnceSlowGiveTheirReportsInTime) {
  const std::vector<fs::path> inputs = inputsIn(largeFixturesDir);
  EXPECT_EQ(inputs.size(), 2u);
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(nameOf(input));
    const std::string expected = readFile(nameOf(reportFileOf(input)));
    launch how;
    how.args = {nameOf(input), path("report.txt")};
    how.timeoutSeconds = 60;
    expectReport(run(how), path("report.txt"), expected);

    const std::string text = readFile(nameOf(input));
    std::size_t arrows = 0;
    for (std::size_t at = text.find("->"); at != std::string::npos; at = text.find("->", at + 2))
      ++arrows;
    how.args = {"--explain", nameOf(input), path("explained.txt")};
    const outcome r = run(how);
    EXPECT_FALSE(r.timedOut) << "the tool did not finish within the time guard";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              nameOf(input) + ": preserved (" + std::to_string(arrows) + " dependencies)" + eol);
    EXPECT_EQ(readFile(path("explained.txt")), readFile(path("report.txt")));
  }
}

// The same lines with CR LF ends give the same report, which has the
// platform's newlines whatever the input used.
TEST_F(E2e, CrLfAndLfGiveOneReport) {
  const outcome a = run({nameOf(examplesDir / "crlf.txt"), path("crlf.report")});
  const outcome b = run({nameOf(fixturesDir / "lf.txt"), path("lf.report")});
  const std::string expected = readFile(nameOf(examplesDir / "crlf.report"));
  expectReport(a, path("crlf.report"), expected);
  expectReport(b, path("lf.report"), expected);
  EXPECT_EQ(readFile(path("crlf.report")), readFile(path("lf.report")));

  for (const fs::path& input : inputsIn(fixturesDir)) {
    const std::string bytes = readFile(nameOf(input));
    if (bytes.find("\r\n") != std::string::npos) continue;
    SCOPED_TRACE(nameOf(input) + " with CR LF");
    const outcome r = run({make("in.txt", crlf(bytes)), path("report.txt")});
    expectReport(r, path("report.txt"), readFile(nameOf(reportFileOf(input))));
  }
}

TEST_F(E2e, ExistingLongerReportIsReplaced) {
  const std::string in = make("in.txt", "A, B\nA -> B\n");
  make("report.txt", std::string(100000, 'x') + "\n");
  expectReport(run({in, path("report.txt")}), path("report.txt"),
               "A, B\nA -> B\n\n" + preserved + "\n");
}

// Names after REPORT are ignored, each named in a warning; options after
// the names are read as everywhere else.
TEST_F(E2e, LaterArgumentsAreIgnored) {
  make("in.txt", "A, B\nB -> C\n");
  const std::string expected = "A, B\nB -> C\n\n" + notPreserved + "\n";
  const outcome r = run({"in.txt", "report.txt", "extra.txt", "-", "--", "in.txt", "-x"});
  expectReport(r, path("report.txt"), expected);
  EXPECT_EQ(r.err, "fdpreserve: warning: ignoring argument 'extra.txt' after REPORT" + eol +
                       "fdpreserve: warning: ignoring argument '-' after REPORT" + eol +
                       "fdpreserve: warning: ignoring argument 'in.txt' after REPORT" + eol +
                       "fdpreserve: warning: ignoring argument '-x' after REPORT" + eol);
  EXPECT_FALSE(exists(path("extra.txt")));
  const outcome quiet = run({"in.txt", "report.txt", "extra.txt", "--quiet"});
  expectReport(quiet, path("report.txt"), expected);
  EXPECT_EQ(quiet.err, "");

  const outcome explained = run({"in.txt", "report.txt", "--explain"});
  EXPECT_EQ(explained.status, 0) << explained.err;
  EXPECT_EQ(readFile(path("report.txt")), textMode(expected));
  EXPECT_EQ(explained.out,
            "in.txt:2: note: name C stands in no schema: the dependency can only "
            "be kept if it is trivial" +
                eol + "in.txt:2: lost: B -> C" + eol + "in.txt:2: reached: B" + eol +
                "in.txt:2: missing: C" + eol + "in.txt: not preserved (1 of 1 dependency lost)" +
                eol);
  EXPECT_EQ(run({"in.txt", "report.txt", "-x"}).status, 2);
}

TEST_F(E2e, CommandLine) {
  const std::string usage = "usage: fdpreserve [OPTION]... [--] INPUT REPORT";
  const std::string hint = "Try 'fdpreserve --help'." + eol;
  const std::string tooFew = "fdpreserve: too few arguments: " + usage + eol + hint;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // the start of stdout; all of it when outWhole
    bool outWhole;
    std::string err;
  } cases[] = {
      {{}, 2, "", true, tooFew},
      {{"in.txt"}, 2, "", true, tooFew},
      {{"--explain", "in.txt"}, 2, "", true, tooFew},
      {{"--", "in.txt"}, 2, "", true, tooFew},
      {{"-x"}, 2, "", true, "fdpreserve: unknown option '-x'" + eol + hint},
      {{"in.txt", "--explian", "report.txt"},
       2,
       "",
       true,
       "fdpreserve: unknown option '--explian'" + eol + hint},
      {{"--explain=", "in.txt", "report.txt"},
       2,
       "",
       true,
       "fdpreserve: unknown option '--explain='" + eol + hint},
      {{"--explain=all", "in.txt", "-"},
       2,
       "",
       true,
       "fdpreserve: --explain needs a REPORT file other than '-'" + eol + hint},
      {{"--version"}, 0, "fdpreserve 1.0.0" + eol, true, ""},
      {{"--version", "report.txt"}, 0, "fdpreserve 1.0.0" + eol, true, ""},
      {{"-x", "in.txt", "--version", "-h"}, 0, "fdpreserve 1.0.0" + eol, true, ""},
      {{"--help"}, 0, usage + eol, false, ""},
      {{"-h"}, 0, usage + eol, false, ""},
      {{"in.txt", "--help", "-"}, 0, usage + eol, false, ""},
      {{"in.txt", "report.txt", "--help"}, 0, usage + eol, false, ""},
      {{"--check"},
       2,
       "",
       true,
       "fdpreserve: too few arguments: usage: fdpreserve --check [OPTION]... [--] FILE..." + eol +
           hint},
      {{"in.txt", "report.txt", "-x"}, 2, "", true, "fdpreserve: unknown option '-x'" + eol + hint},
  };
  make("in.txt", "A, B\n");
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE("fdpreserve" + shown);
    const outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.outWhole) {
      EXPECT_EQ(r.out, c.outStart);
    } else {
      EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    }
    EXPECT_FALSE(exists(path("report.txt")));
  }
  // --help and -h print one text: the usage, the input format, both
  // verdicts, the options, "-" and the exit statuses, in ASCII for any
  // console.
  const std::string help = run({"--help"}).out;
  EXPECT_EQ(run({"-h"}).out, help);
  for (const char* part : {"usage: fdpreserve [OPTION]... [--] INPUT REPORT",
                           "->",
                           "fuggosegorzo",
                           "nem fuggosegorzo",
                           "dependency-preserving",
                           "--version",
                           "--explain ",
                           "--explain=all",
                           "  -- ",
                           "\"-\"",
                           "./-",
                           "Exit status",
                           "2 for",
                           "or: fdpreserve --check [OPTION]... [--] FILE...",
                           "-c, --check",
                           "-q, --quiet",
                           "\"dependency\" for M = 1",
                           "With --check: 0",
                           "lost: X -> Y",
                           "reached: ",
                           "missing: ",
                           "kept: ",
                           "note: ",
                           "+N",
                           "(line K)",
                           "warning: "}) {
    EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
  }
  EXPECT_TRUE(std::all_of(help.begin(), help.end(), [](char ch) { return ch > 0 && ch < 0x7F; }))
      << help;
}

TEST_F(E2e, ConsoleTextThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    launch how;
    how.args = {option};
    how.stdoutPath = "/dev/full";
    expectFailure(run(how), "cannot write standard output: No space left on device");
  }
}

// The input named by `input` cannot be read: no report is created, and an
// existing one is left as it was.
void E2e::expectUnreadable(const std::string& input, const std::string& reason) const {
  const std::string message = "cannot read '" + input + "': " + reason;
  fs::remove(pathOf(path("report.txt")));
  expectFailure(run({input, "report.txt"}), message);
  EXPECT_FALSE(exists(path("report.txt")));

  make("report.txt", "old report\n");
  expectFailure(run({input, "report.txt"}), message);
  EXPECT_EQ(readFile(path("report.txt")), "old report\n");
}

TEST_F(E2e, InputThatCannotBeRead) {
  fs::create_directory(pathOf(path("folder")));
  make("file.txt", "A, B\n");
  static const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"missing.txt", "No such file or directory"},
#ifdef _WIN32
      // The C library of Windows names these failures so.
      {"folder", "Permission denied"},
      {"file.txt/in.txt", "No such file or directory"},
#else
      {"folder", "Is a directory"},
      {"file.txt/in.txt", "Not a directory"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    expectUnreadable(c.input, c.reason);
  }
}

TEST_F(E2e, InputWithoutReadPermission) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no permission bits that keep the owner from reading";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  make("locked.txt", "A, B\n");
  ASSERT_EQ(chmod(path("locked.txt").c_str(), 0), 0);
  expectUnreadable("locked.txt", "Permission denied");
#endif
}

TEST_F(E2e, ReportThatCannotBeWritten) {
  const std::string inputText = "A, B\r\nA -> B\r\n";
  make("in.txt", inputText);
  fs::create_directory(pathOf(path("folder")));
  static const struct {
    const char* report;
    const char* reason;
    bool existed;  // as a file or a folder
  } cases[] = {
      {"missing/report.txt", "No such file or directory", false},
#ifdef _WIN32
      // The C library of Windows names these failures so; no device is full.
      {"in.txt/report.txt", "No such file or directory", false},
      {"folder", "Permission denied", true},
#else
      {"in.txt/report.txt", "Not a directory", false},
      {"folder", "Is a directory", true},
      {"/dev/full", "No space left on device", true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    expectFailure(run({"in.txt", c.report}),
                  std::string("cannot write '") + c.report + "': " + c.reason);
    if (!c.existed) {
      EXPECT_FALSE(exists(path(c.report)));
    }
    EXPECT_EQ(readFile(path("in.txt")), inputText);
  }
  EXPECT_TRUE(fs::is_empty(pathOf(path("folder"))));
}

// On Windows a read-only file stops everyone; elsewhere root writes anyway.
TEST_F(E2e, ReportWithoutWritePermission) {
#ifndef _WIN32
  if (geteuid() == 0) GTEST_SKIP() << "root writes every file";
#endif
  const std::string inputText = "A, B\nA -> B\n";
  make("in.txt", inputText);
  make("readonly.txt", "old report\n");
  const fs::path readonly = pathOf(path("readonly.txt"));
  fs::permissions(readonly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
  // wine keeps the read-only flag as Unix permission bits, which root
  // ignores.
  if (std::FILE* probe = openFile(path("readonly.txt"), "ab")) {
    std::fclose(probe);
    fs::permissions(readonly, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "read-only files can be written here";
  }
#endif
  expectFailure(run({"in.txt", "readonly.txt"}), "cannot write 'readonly.txt': Permission denied");
  EXPECT_EQ(readFile(path("readonly.txt")), "old report\n");
  EXPECT_EQ(readFile(path("in.txt")), inputText);
  fs::permissions(readonly, fs::perms::owner_write, fs::perm_options::add);
}

// A report that is the input file would empty it; the input stays intact.
TEST_F(E2e, ReportThatIsTheInput) {
  const std::string inputText = "A, B\nB, C\nA -> C\n";
  make("in.txt", inputText);
  fs::create_directory(pathOf(path("folder")));
  fs::create_hard_link(pathOf(path("in.txt")), pathOf(path("hard.txt")));
  std::vector<std::string> reports = {
      "in.txt", "./in.txt", "folder/../in.txt", path("in.txt"), "hard.txt",
  };
#ifdef _WIN32
  // Windows names are case-blind and take either slash.
  reports.push_back("IN.TXT");
  reports.push_back(".\\folder\\..\\in.txt");
#endif
  for (const std::string& report : reports) {
    SCOPED_TRACE(report);
    expectFailure(run({"in.txt", report}),
                  "cannot write '" + report + "': it is the input file 'in.txt'");
    EXPECT_EQ(readFile(path("in.txt")), inputText);
  }
}

TEST_F(E2e, ReportThatIsTheInputThroughSymbolicLinks) {
  const std::string inputText = "A, B\nB, C\nA -> C\n";
  make("in.txt", inputText);
  std::error_code error;
  fs::create_symlink("in.txt", pathOf(path("link.txt")), error);
  if (!error) fs::create_directory_symlink(".", pathOf(path("here")), error);
  if (error) GTEST_SKIP() << "cannot make a symbolic link here: " << error.message();
  for (const std::string report : {"link.txt", "here/in.txt"}) {
    SCOPED_TRACE(report);
    expectFailure(run({"in.txt", report}),
                  "cannot write '" + report + "': it is the input file 'in.txt'");
    EXPECT_EQ(readFile(path("in.txt")), inputText);
  }
  // The other way round as well: the input named through the link.
  expectFailure(run({"link.txt", "in.txt"}),
                "cannot write 'in.txt': it is the input file 'link.txt'");
  EXPECT_EQ(readFile(path("in.txt")), inputText);
}

TEST_F(E2e, ReportThatIsTheInputFifo) {
#ifdef _WIN32
  const namedPipeFeeder feeder("A, B\nA -> B\n");
  launch how;
  how.args = {feeder.name(), feeder.name()};
  how.timeoutSeconds = 10;
  expectFailure(run(how), "cannot write '" + feeder.name() + "': it is the input file '" +
                              feeder.name() + "'");
#else
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::thread writer(feedFifo, path("fifo"), std::string("A, B\nA -> B\n"));
  launch how;
  how.args = {"fifo", "fifo"};
  how.timeoutSeconds = 10;
  const outcome r = run(how);
  writer.join();
  expectFailure(r, "cannot write 'fifo': it is the input file 'fifo'");
#endif
}

#ifndef _WIN32
// Reads the FIFO at path as a slow reader does, 4 KiB at a time, until its
// writer has closed it; with a process id, ends that process with SIGTERM
// once 16 KiB have come. Gives up after 20 s.
std::string readFifoSlowly(const std::string& path, long stop) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string bytes;
  bool writing = false;  // a writer has come
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0 && writing) break;
    if (got > 0) {
      const bool before = bytes.size() < 16384;
      bytes.append(buffer, static_cast<std::size_t>(got));
      if (stop != 0 && before && bytes.size() >= 16384) kill(static_cast<pid_t>(stop), SIGTERM);
    }
    writing = writing || got > 0 || (got < 0 && errno == EAGAIN);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(fd);
  return bytes;
}
#endif

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(pathOf(folder)))
    names.push_back(nameOf(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// How REPORT stands before a run, and what befalls the run while it writes.
enum class standing { missing, file, hardLinked, symbolicLink, fifo, nullDevice };
enum class event { none, fileSizeLimit, fileSizeSignal, stopped };

struct replacementCase {
  const char* name;
  standing before;
  event during;
  int status;          // -1: ended by signal
  int signal;          // that signal
  const char* reason;  // of the failure
  bool replaced;       // the report holds the new bytes
  bool posixOnly;      // FIFOs, signals, file-size limits
};

// A report that is a regular file is replaced whole: a write that fails or
// a run that is stopped leaves it byte for byte and no other file beside it,
// it keeps its permission bits, a symbolic link keeps leading to it, and a
// hard link keeps the old bytes. A FIFO or a device is written directly.
const replacementCase replacementCases[] = {
    {"new report", standing::missing, event::none, 0, 0, nullptr, true, false},
    {"old report", standing::file, event::none, 0, 0, nullptr, true, false},
    {"old report with a hard link", standing::hardLinked, event::none, 0, 0, nullptr, true, false},
    {"symbolic link to the old report", standing::symbolicLink, event::none, 0, 0, nullptr, true,
     false},
    {"null device", standing::nullDevice, event::none, 0, 0, nullptr, false, false},
    {"FIFO", standing::fifo, event::none, 0, 0, nullptr, false, true},
    {"FIFO, SIGTERM part-way", standing::fifo, event::stopped, -1, SIGTERM, nullptr, false, true},
    {"write past the file-size limit", standing::file, event::fileSizeLimit, 1, 0, "File too large",
     false, true},
    {"write past the file-size limit, new report", standing::missing, event::fileSizeLimit, 1, 0,
     "File too large", false, true},
    {"write past the file-size limit through a symbolic link", standing::symbolicLink,
     event::fileSizeLimit, 1, 0, "File too large", false, true},
#ifndef _WIN32
    {"SIGXFSZ at the file-size limit", standing::file, event::fileSizeSignal, -1, SIGXFSZ, nullptr,
     false, true},
#endif
};

// Runs the cases of replacementCases that apply everywhere or, with
// posixOnly, those that need a POSIX system; the names of those that cannot
// be set up here go to skipped.
void E2e::runReplacementCases(bool posixOnly, std::vector<std::string>& skipped) const {
  std::string inputText = "A, B\n";
  for (int i = 0; i < 20000; ++i) inputText += "A -> B\n";  // a report of 140 kB
  make("in.txt", inputText);
  const std::string newReport = reportOf(inputText, true);
  const std::string oldReport = "old report\n";
  for (const replacementCase& c : replacementCases) {
    if (c.posixOnly != posixOnly) continue;
    SCOPED_TRACE(c.name);
    for (const char* folder : {"out", "elsewhere"}) {
      fs::remove_all(pathOf(path(folder)));
      fs::create_directory(pathOf(path(folder)));
    }
    // REPORT, the file it names or leads to, and what the folders hold after.
    std::string report = "out/report.txt", file = path("out/report.txt");
    std::vector<std::string> inOut = {"report.txt"}, inElsewhere;
    if (c.before == standing::file || c.before == standing::hardLinked ||
        c.before == standing::symbolicLink)
      make("out/report.txt", oldReport);
    if (c.before == standing::missing && !c.replaced) inOut = {};
    if (c.before == standing::hardLinked) {
      fs::create_hard_link(pathOf(file), pathOf(path("out/hard.txt")));
      inOut = {"hard.txt", "report.txt"};
    }
    if (c.before == standing::symbolicLink) {
      fs::rename(pathOf(file), pathOf(path("elsewhere/report.txt")));
      std::error_code error;
      fs::create_symlink(pathOf("../elsewhere/report.txt"), pathOf(path("out/link.txt")), error);
      if (error) {
        skipped.push_back(std::string(c.name) + ": " + error.message());
        continue;
      }
      report = "out/link.txt", file = path("elsewhere/report.txt");
      inOut = {"link.txt"}, inElsewhere = {"report.txt"};
    }
    if (c.before == standing::nullDevice) {
#ifdef _WIN32
      report = "NUL";
#else
      report = "/dev/null";
#endif
      inOut = {};
    }
    launch how;
    std::string fromFifo;
#ifndef _WIN32
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    if (c.before == standing::file) {
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    }
    if (c.before == standing::fifo) {
      ASSERT_EQ(mkfifo(path("out/fifo").c_str(), 0600), 0);
      report = "out/fifo";
      inOut = {"fifo"};
      const bool stop = c.during == event::stopped;
      how.whileRunning = [this, &fromFifo, stop](long pid) {
        fromFifo = readFifoSlowly(path("out/fifo"), stop ? pid : 0);
      };
    }
    if (c.during == event::fileSizeLimit || c.during == event::fileSizeSignal)
      how.fileSizeLimit = 65536;
    how.fileSizeSignalIgnored = c.during == event::fileSizeLimit;
#endif
    how.args = {"in.txt", report};
    const outcome r = run(how);

    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status) << "signal " << r.signal << ", stderr: " << r.err;
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.err,
              c.reason ? "fdpreserve: cannot write '" + report + "': " + c.reason + eol : "");
    EXPECT_EQ(namesIn(path("out")), inOut);
    EXPECT_EQ(namesIn(path("elsewhere")), inElsewhere);
    if (c.before == standing::fifo) {
      if (c.status == 0) {
        EXPECT_TRUE(sameBytes(newReport, fromFifo));
      } else {
        EXPECT_LT(fromFifo.size(), newReport.size());
      }
    }
    const bool fileReport = c.before != standing::fifo && c.before != standing::nullDevice &&
                            (c.before != standing::missing || c.replaced);
    if (fileReport) {
      EXPECT_TRUE(sameBytes(c.replaced ? textMode(newReport) : oldReport, readFile(file)));
    }
    if (c.before == standing::hardLinked) {
      EXPECT_TRUE(sameBytes(oldReport, readFile(path("out/hard.txt"))));
    }
    if (c.before == standing::symbolicLink) {
      EXPECT_EQ(fs::read_symlink(pathOf(path("out/link.txt"))), pathOf("../elsewhere/report.txt"));
    }
#ifndef _WIN32
    struct stat info;
    if (c.before == standing::nullDevice) {
      EXPECT_TRUE(stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
    }
    // A new report under the umask; an old one keeps its bits.
    if ((c.before == standing::missing && c.replaced) || c.before == standing::file) {
      const mode_t expected = c.before == standing::missing ? 0666 & ~umaskNow : 0640;
      ASSERT_EQ(stat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, expected) << std::oct << "mode " << info.st_mode;
    }
#endif
  }
}

void skipIfAny(const std::vector<std::string>& skipped) {
  if (skipped.empty()) return;
  std::string list;
  for (const std::string& name : skipped) list += "\n  " + name;
  GTEST_SKIP() << "cases that cannot be set up here:" << list;
}

TEST_F(E2e, ReportReplacedWhole) {
  std::vector<std::string> skipped;
  runReplacementCases(false, skipped);
  skipIfAny(skipped);
}

TEST_F(E2e, ReportReplacedWholeUnderLimitsAndSignals) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFO, file-size limit or signal to send";
#else
  std::vector<std::string> skipped;
  runReplacementCases(true, skipped);
  skipIfAny(skipped);
#endif
}

// Where no new file may be made beside the report, it is written in place
// as before.
TEST_F(E2e, ReportInAFolderThatTakesNoNewFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no permission bits that keep a folder from taking files";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  const std::string inputText = "A, B\nA -> B\n";
  make("in.txt", inputText);
  fs::create_directory(pathOf(path("out")));
  make("out/report.txt", "old report\n");
  ASSERT_EQ(chmod(path("out").c_str(), 0555), 0);
  const outcome r = run({"in.txt", "out/report.txt"});
  chmod(path("out").c_str(), 0755);
  expectReport(r, path("out/report.txt"), reportOf(inputText, true));
  EXPECT_EQ(namesIn(path("out")), std::vector<std::string>{"report.txt"});
#endif
}

// Names beyond ASCII, as UTF-8: on Windows they reach the tool as UTF-16
// and must open the same files whatever the console's code page.
TEST_F(E2e, UnicodeFileNames) {
  const std::string input = "f\xC3\xBCgg\xC5\x91s\xC3\xA9gek.txt";  // függőségek.txt
  const std::string report = "jelent\xC3\xA9s.txt";                 // jelentés.txt
  const std::string folder = "mappa-\xC5\x91";                      // mappa-ő
  const std::string text = readFile(nameOf(examplesDir / "overview.txt"));
  const std::string expected = readFile(nameOf(examplesDir / "overview.report"));
  make(input, text);
  fs::create_directory(pathOf(path(folder)));

  expectReport(run({input, report}), path(report), expected);
  expectReport(run({path(input), folder + "/" + report}), path(folder + "/" + report), expected);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.dir())) {
    const std::string name = nameOf(entry.path().filename());
    EXPECT_TRUE(name == input || name == report || name == folder ||
                name.find(".captured") != std::string::npos)
        << "unexpected file " << name;
  }
  // Messages name the files as they were given.
  expectFailure(run({"nincs-" + input, report}),
                "cannot read 'nincs-" + input + "': No such file or directory");
  expectFailure(run({input, input}),
                "cannot write '" + input + "': it is the input file '" + input + "'");
}

// Chains of 150 names: 149 schemas {Ai, Ai+1}, the dependencies Ai -> Ai+1
// and A150 -> A1, which only passes through all the schemas, one a pass.
std::string chain(int first) {
  std::string text;
  for (int i = first; i < 150; ++i)
    text += "A" + std::to_string(i) + ", A" + std::to_string(i + 1) + "\n";
  for (int i = 1; i < 150; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  return text + "A150 -> A1\n";
}

TEST_F(E2e, NoCapacityLimit) {
  std::string wide, wideLeft;
  for (int i = 1; i <= 150; ++i) {
    wide += (i > 1 ? ", W" : "W") + std::to_string(i);
    if (i < 150) wideLeft += (i > 1 ? ", W" : "W") + std::to_string(i);
  }
  static const struct {
    const char* name;
    int chainFrom;   // 0: no chain
    bool wideLines;  // a schema of 150 names and dependencies over it
    bool verdict;
  } cases[] = {
      {"chain of 150", 1, false, true},
      {"chain without {A1, A2}", 2, false, false},
      {"150 names in one schema", 0, true, true},
      {"both", 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.chainFrom ? chain(c.chainFrom) : "";
    if (c.wideLines) text += wide + "\n" + wideLeft + " -> W150\nW150 -> " + wide + "\n";
    const outcome r = run({make("in.txt", text), path("report.txt")});
    expectReport(r, path("report.txt"), reportOf(text, c.verdict));
  }
}

// Read once: a pipe has no second reading to give.
TEST_F(E2e, PipeInputGivesTheFileReport) {
  const std::string text = readFile(nameOf(examplesDir / "overview.txt"));
#ifdef _WIN32
  // Standard input has no file name here; a named pipe stands for a FIFO,
  // also with more than the tool takes in one read.
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += text;
  const std::vector<const std::string*> inputs = {&text, &large};
  for (const std::string* bytes : inputs) {
    SCOPED_TRACE(std::to_string(bytes->size()) + " bytes");
    const namedPipeFeeder feeder(*bytes);
    launch how;
    how.args = {feeder.name(), "pipe.report"};
    how.timeoutSeconds = 20;
    expectReport(run(how), path("pipe.report"), reportOf(*bytes, true));
  }
#else
  const std::string expected = readFile(nameOf(examplesDir / "overview.report"));
  launch how;
  how.args = {"/dev/stdin", "report.txt"};
  how.feedStdin = true;
  how.stdinBytes = text;
  expectReport(run(how), path("report.txt"), expected);

  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::thread writer(feedFifo, path("fifo"), text);
  launch viaFifo;
  viaFifo.args = {"fifo", "fifo.report"};
  viaFifo.timeoutSeconds = 10;
  const outcome r = run(viaFifo);
  writer.join();
  expectReport(r, path("fifo.report"), expected);
#endif
}

TEST_F(E2e, NullDeviceAsInput) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  expectReport(run({device, "report.txt"}), path("report.txt"), "\n" + preserved + "\n");
}

// Every example and fixture, with its hand-checked report.
std::vector<fs::path> everyInput() {
  std::vector<fs::path> inputs = inputsIn(examplesDir);
  for (const fs::path& input : inputsIn(fixturesDir)) inputs.push_back(input);
  return inputs;
}

// Bytes that a read in text mode would change on Windows: CR LF pairs, a
// lone CR and Ctrl-Z, which ends a text there.
const std::string textModeTraps = "A, B\x1A\r\nB, C\r\rA -> C\r\n\x1A\nC -> A\n";

// "-" as INPUT is standard input, read to its end in binary, from a pipe or
// a file; it gives the report that the file gives, and a file called "-"
// is not read.
TEST_F(E2e, StandardInputGivesTheFileReport) {
  make("-", "X, Y\nX -> Y\n");
  for (const fs::path& input : everyInput()) {
    SCOPED_TRACE(nameOf(input));
    launch how;
    how.args = {"-", "report.txt"};
    how.feedStdin = true;
    how.stdinBytes = readFile(nameOf(input));
    expectReport(run(how), path("report.txt"), readFile(nameOf(reportFileOf(input))));
  }
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += textModeTraps;
  const struct {
    const char* name;
    std::string bytes;
    bool fromFile;  // else through a pipe
  } cases[] = {
      {"text-mode traps through a pipe", textModeTraps, false},
      {"text-mode traps from a file", textModeTraps, true},
      {"3 MiB through a pipe", large, false},
      {"3 MiB from a file", large, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch how;
    how.args = {"-", "report.txt"};
    if (c.fromFile) {
      how.stdinPath = make("stdin.bin", c.bytes);
    } else {
      how.feedStdin = true;
      how.stdinBytes = c.bytes;
    }
    expectReport(run(how), path("report.txt"), reportOf(c.bytes, modelVerdict(c.bytes)));
  }
  EXPECT_EQ(readFile(path("-")), "X, Y\nX -> Y\n");
}

TEST_F(E2e, StandardInputThatCannotBeRead) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows opens no folder as standard input";
#else
  fs::create_directory(pathOf(path("folder")));
  make("report.txt", "old report\n");
  launch how;
  how.args = {"-", "report.txt"};
  how.stdinPath = path("folder");
  expectFailure(run(how), "cannot read standard input: Is a directory");
  EXPECT_EQ(readFile(path("report.txt")), "old report\n");
#endif
}

// "-" as REPORT: the report's bytes on standard output, with LF newlines on
// every system, and no file of that name.
TEST_F(E2e, ReportOnStandardOutput) {
  const auto expectOnStdout = [](const outcome& r, const std::string& expected) {
    EXPECT_EQ(r.status, 0) << "signal " << r.signal << ", stderr: " << r.err;
    EXPECT_TRUE(onlyWarnings(r.err));
    EXPECT_TRUE(sameBytes(expected, r.out));
  };
  for (const fs::path& input : everyInput()) {
    SCOPED_TRACE(nameOf(input));
    expectOnStdout(run({nameOf(input), "-"}), readFile(nameOf(reportFileOf(input))));
  }
  SCOPED_TRACE("from standard input");
  launch how;
  how.args = {"-", "-"};
  how.feedStdin = true;
  how.stdinBytes = textModeTraps;
  expectOnStdout(run(how), reportOf(textModeTraps, modelVerdict(textModeTraps)));
  EXPECT_FALSE(exists(path("-")));
}

// The last line of an explanation: the summary, named by the input.
testing::AssertionResult endsWithSummary(const std::string& out, const std::string& name) {
  if (out.size() < eol.size() || out.compare(out.size() - eol.size(), eol.size(), eol) != 0)
    return testing::AssertionFailure() << "no line end at the end of \"" << out << "\"";
  const std::string body = out.substr(0, out.size() - eol.size());
  const std::size_t start = body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1;
  const std::string last = body.substr(start);
  const std::string prefix = name + ": ";
  const bool named = last.compare(0, prefix.size(), prefix) == 0;
  const std::string rest = named ? last.substr(prefix.size()) : "";
  if (named && (rest.rfind("preserved (", 0) == 0 || rest.rfind("not preserved (", 0) == 0) &&
      rest.back() == ')')
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "last line \"" << last << "\" is no summary of " << name;
}

// A file called "-" is reachable as "./-", a name that starts with "-"
// after "--"; and standard input is never taken for the file "-".
TEST_F(E2e, FileNamesThatStartWithADash) {
  const std::string text = readFile(nameOf(examplesDir / "overview.txt"));
  const std::string expected = readFile(nameOf(examplesDir / "overview.report"));
  make("-", text);
  expectReport(run({"./-", "report.txt"}), path("report.txt"), expected);
  const outcome toStdout = run({"./-", "-"});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_TRUE(sameBytes(expected, toStdout.out));

  make("-in.txt", text);
  expectReport(run({"--", "-in.txt", "-report.txt"}), path("-report.txt"), expected);
  const outcome explained = run({"--explain=all", "--", "-in.txt", "--explain"});
  EXPECT_EQ(explained.status, 0) << explained.err;
  EXPECT_TRUE(endsWithSummary(explained.out, "-in.txt"));
  EXPECT_EQ(readFile(path("--explain")), textMode(expected));

  launch how;
  how.args = {"-", "./-"};
  how.feedStdin = true;
  how.stdinBytes = "A, B\nB -> C\n";
  expectReport(run(how), path("-"), "A, B\nB -> C\n\n" + notPreserved + "\n");
  make("-", text);
  expectFailure(run({"./-", "./-"}), "cannot write './-': it is the input file './-'");
  EXPECT_EQ(readFile(path("-")), text);
}

// --explain and --explain=all change neither the report nor the status:
// they add the explanation on standard output.
TEST_F(E2e, ExplainLeavesTheReportAsItIs) {
  for (const fs::path& input : everyInput()) {
    const outcome plain = run({nameOf(input), path("plain.report")});
    ASSERT_EQ(plain.status, 0) << nameOf(input) << ": " << plain.err;
    const std::string expected = readFile(path("plain.report"));
    for (const std::string option : {"--explain", "--explain=all"}) {
      SCOPED_TRACE(option + " " + nameOf(input));
      fs::remove(pathOf(path("report.txt")));
      const outcome r = run({option, nameOf(input), path("report.txt")});
      EXPECT_EQ(r.status, plain.status);
      EXPECT_EQ(r.err, plain.err);
      EXPECT_TRUE(sameBytes(expected, readFile(path("report.txt"))));
      EXPECT_TRUE(endsWithSummary(r.out, nameOf(input)));
    }
  }
  // The input is named as given; "-" for standard input.
  launch how;
  how.args = {"-", "--explain", "report.txt"};
  how.feedStdin = true;
  how.stdinBytes = "A, B\nA -> B\n";
  const outcome r = run(how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(endsWithSummary(r.out, "-"));
  EXPECT_EQ(readFile(path("report.txt")), textMode("A, B\nA -> B\n\n" + preserved + "\n"));
}

// The explanation of every example that has one beside it, hand-checked:
// slips.explanation is what --explain=all prints for slips.txt.
TEST_F(E2e, ExplanationOfTheExample) {
  make("slips.txt", readFile(nameOf(examplesDir / "slips.txt")));
  const outcome r = run({"--explain=all", "slips.txt", "report.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, textMode(readFile(nameOf(examplesDir / "slips.explanation"))));
  std::string lostOnly;
  std::istringstream all(readFile(nameOf(examplesDir / "slips.explanation")));
  for (std::string line; std::getline(all, line);)
    if (line.find(": kept: ") == std::string::npos) lostOnly += line + "\n";
  EXPECT_EQ(run({"--explain", "slips.txt", "report.txt"}).out, textMode(lostOnly));
}

// Nothing is explained when the report fails, or when no report is asked for.
TEST_F(E2e, ExplainOnlyOnceTheReportIsWritten) {
  make("in.txt", "A, B\nA -> B\n");
  expectFailure(run({"--explain", "in.txt", "missing/report.txt"}),
                "cannot write 'missing/report.txt': No such file or directory");
  expectFailure(run({"--explain=all", "missing.txt", "report.txt"}),
                "cannot read 'missing.txt': No such file or directory");
  EXPECT_FALSE(exists(path("report.txt")));
  const outcome r = run({"--explain", "in.txt", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(exists(path("-")));
}

// --check: a summary line per FILE on standard output, no report, and the
// status of cmp: 2 when a FILE cannot be read, else 1 when one is lost.
TEST_F(E2e, CheckFiles) {
  make("kept.txt", "A, B\nB, C\nA -> B\nB -> C\n");
  make("one.txt", "A, B\nA -> B\n");
  make("lost.txt", "A, B\nB, C\nA -> C\n");
  make("two-lost.txt", "A, B\nB -> C\nC -> A\nA -> B\n");
  fs::create_directory(pathOf(path("folder")));
#ifdef _WIN32
  const std::string directoryReason = "Permission denied";
#else
  const std::string directoryReason = "Is a directory";
#endif
  const std::string kept = "kept.txt: preserved (2 dependencies)" + eol;
  const std::string one = "one.txt: preserved (1 dependency)" + eol;
  const std::string lost = "lost.txt: not preserved (1 of 1 dependency lost)" + eol;
  const std::string twoLost = "two-lost.txt: not preserved (2 of 3 dependencies lost)" + eol;
  const std::string missing =
      "fdpreserve: cannot read 'missing.txt': No such file or directory" + eol;
  const std::string folder = "fdpreserve: cannot read 'folder': " + directoryReason + eol;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--check", "kept.txt"}, 0, kept, ""},
      {{"-c", "one.txt", "kept.txt"}, 0, one + kept, ""},
      {{"lost.txt", "--check"}, 1, lost, ""},
      {{"-c", "kept.txt", "two-lost.txt", "one.txt"}, 1, kept + twoLost + one, ""},
      {{"-c", "missing.txt"}, 2, "", missing},
      {{"-c", "folder"}, 2, "", folder},
      {{"-c", "lost.txt", "missing.txt", "kept.txt"}, 2, lost + kept, missing},
      {{"-c", "folder", "one.txt"}, 2, one, folder},
      {{"-c", "-", "one.txt", "-"},
       1,
       "-: not preserved (1 of 1 dependency lost)" + eol + one +
           "-: not preserved (1 of 1 dependency lost)" + eol,
       ""},
      {{"-c", "--", "-q"}, 2, "", "fdpreserve: cannot read '-q': No such file or directory" + eol},
      {{"-c", "--explain", "lost.txt", "one.txt"},
       1,
       "lost.txt:3: lost: A -> C" + eol + "lost.txt:3: reached: A" + eol +
           "lost.txt:3: missing: C" + eol + lost + one,
       ""},
      {{"-c", "--explain=all", "one.txt"},
       0,
       "one.txt:2: kept: A -> B: inside schema at line 1" + eol + one,
       ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE("fdpreserve" + shown);
    launch how;
    how.args = c.args;
    how.feedStdin = true;
    how.stdinBytes = "A, B\nB -> C\nC, D\n";
    const outcome r = run(how);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // No report is written, and no file is touched.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.dir())) {
    const std::string name = nameOf(entry.path().filename());
    EXPECT_TRUE(name == "kept.txt" || name == "one.txt" || name == "lost.txt" ||
                name == "two-lost.txt" || name == "folder" ||
                name.find(".captured") != std::string::npos)
        << "unexpected file " << name;
  }
  EXPECT_EQ(readFile(path("one.txt")), "A, B\nA -> B\n");
}

// Warnings on slips: on standard error by default, the report and the
// status the same with and without them, none for a clean input or with
// --quiet, also under --check and --explain.
TEST_F(E2e, WarningsOnSlips) {
  const struct {
    const char* name;
    std::string text;
    std::string err;  // after "in.txt:"
  } cases[] = {
      {"clean", "A, B\nB, C\nA -> C\n", ""},
      {"every arrow typed \xE2\x86\x92", "A, B\nA \xE2\x86\x92 B\n",
       "1: warning: schemas but no dependency: a dependency is a line with '->'" + eol +
           "in.txt:2: warning: ignored line that looks like a dependency: the arrow is written "
           "'->'" +
           eol},
      {"a header line", "R(A, B, C, D)\nA, B\nB, C\nA -> C\n",
       "1: warning: name 'R(A' holds a bracket or '=': a line is a plain list of names" + eol},
      {"a no-break space", "A\xC2\xA0, B\nA -> B\n",
       "1: warning: name 'A\\xc2\\xa0' holds a no-break space: only blanks around a name are "
       "removed" +
           eol},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make("in.txt", c.text);
    const std::string expected = c.err.empty() ? "" : "in.txt:" + c.err;
    const outcome loud = run({"in.txt", "loud.report"});
    const outcome quiet = run({"-q", "in.txt", "quiet.report"});
    EXPECT_EQ(loud.err, expected);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(readFile(path("loud.report")), readFile(path("quiet.report")));
    EXPECT_TRUE(
        sameBytes(textMode(reportOf(c.text, modelVerdict(c.text))), readFile(path("loud.report"))));
    const outcome checked = run({"--check", "in.txt"});
    EXPECT_EQ(checked.err, expected);
    EXPECT_EQ(checked.out, run({"--check", "--quiet", "in.txt"}).out);
    EXPECT_EQ(run({"--explain", "in.txt", "explained.report"}).err, expected);
    EXPECT_EQ(run({"--explain", "-q", "in.txt", "explained.report"}).err, "");
  }
}

// "-" as INPUT and a REPORT that is the file standard input reads: refused
// as for a named input, and nothing is written.
TEST_F(E2e, StandardInputThatIsTheReport) {
  const std::string inputText = "A, B\nB, C\nA -> C\n";
  make("same.txt", inputText);
  fs::create_hard_link(pathOf(path("same.txt")), pathOf(path("hard.txt")));
  for (const std::string report : {"same.txt", "./same.txt", "hard.txt"}) {
    SCOPED_TRACE(report);
    launch how;
    how.args = {"-", report};
    how.stdinPath = path("same.txt");
    expectFailure(run(how), "cannot write '" + report + "': it is the input file '-'");
    EXPECT_EQ(readFile(path("same.txt")), inputText);
  }
  // Another file is written as ever.
  launch how;
  how.args = {"-", "other.txt"};
  how.stdinPath = path("same.txt");
  expectReport(run(how), path("other.txt"), reportOf(inputText, false));
}

TEST_F(E2e, FullStandardOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#else
  const std::string text = readFile(nameOf(examplesDir / "overview.txt"));
  make("in.txt", text);
  // The report file is written first, the explanation fails after it.
  for (const char* option : {"--explain", "--explain=all"}) {
    SCOPED_TRACE(option);
    fs::remove(pathOf(path("report.txt")));
    launch how;
    how.args = {option, "in.txt", "report.txt"};
    how.stdoutPath = "/dev/full";
    expectFailure(run(how), "cannot write standard output: No space left on device");
    EXPECT_EQ(readFile(path("report.txt")), readFile(nameOf(examplesDir / "overview.report")));
  }
  // --check's lines: trouble, as cmp has it.
  launch check;
  check.args = {"--check", "in.txt"};
  check.stdoutPath = "/dev/full";
  const outcome checked = run(check);
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.err, "fdpreserve: cannot write standard output: No space left on device\n");
  // The report itself, within one buffer and beyond it.
  std::string large;
  while (large.size() < (std::size_t{1} << 20)) large += text;
  const std::vector<const std::string*> inputs = {&text, &large};
  for (const std::string* bytes : inputs) {
    SCOPED_TRACE(std::to_string(bytes->size()) + " bytes");
    make("in.txt", *bytes);
    launch how;
    how.args = {"in.txt", "-"};
    how.stdoutPath = "/dev/full";
    expectFailure(run(how), "cannot write standard output: No space left on device");
  }
#endif
}

TEST_F(E2e, OutOfMemory) {
  if (underAsan) GTEST_SKIP() << "the sanitizers need more address space";
#ifdef _WIN32
  if (underWine()) GTEST_SKIP() << "wine does not hold a process to its job's memory limit";
#endif
  // Two million distinct names need far more than 64 MiB.
  std::string names;
  for (int i = 0; i < 2000000; ++i) names += "a" + std::to_string(i) + ",";
  make("in.txt", names + "\n");
  launch how;
  how.args = {"in.txt", "report.txt"};
  how.addressSpace = std::uint64_t{64} << 20;
  expectFailure(run(how), "cannot check 'in.txt': out of memory");
  EXPECT_FALSE(exists(path("report.txt")));
}

// Files no one would write by hand: each gives status 0 and the exact report,
// its verdict from the model, cross-checked with the reasoned one.
TEST_F(E2e, HostileInputs) {
  const std::string commas(200000, ',');
  std::string emptyLines;
  for (int i = 0; i < 1000000; ++i) emptyLines += i % 2 ? "\n" : "\r\n";
  std::string arrows = "A";
  for (int i = 0; i < 10000; ++i) arrows += "->A";
  const struct {
    const char* name;
    std::string bytes;
    bool verdict;
  } cases[] = {
      {"a 50 MB line", std::string(50000000, 'x') + ",", true},
      {"200,000 commas", commas + "\nA->" + commas + "\n", false},
      {"10^6 empty lines", emptyLines, true},
      {"NUL inside names", std::string("A\0B, X\nA\0C -> X\n", 17), false},
      {"NUL names that match", std::string("A\0B, X\nA\0B -> X\n", 17), true},
      {"invalid UTF-8", "\xC3\x28, \xFF\xFE\n\xC3\x28 -> \xFF\xFE\n\xED\xA0\x80,\xC0\n", true},
      {"10,000 arrows", arrows + "\nA, B\n", false},
      {"arrows only", arrows.substr(1) + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(modelVerdict(c.bytes), c.verdict);
    const outcome r = run({make("in.txt", c.bytes), path("report.txt")});
    expectReport(r, path("report.txt"), reportOf(c.bytes, c.verdict));
  }
}

TEST_F(E2e, RandomBytes) {
  const std::string alphabet = std::string("AB ,,->\n\r\0\xF5", 12);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    // Odd seeds: any byte. Even seeds: mostly separators, so that many
    // lines load as schemas and dependencies.
    std::string bytes(seed % 2 ? 256 * 1024 : 4096, '\0');
    for (char& ch : bytes)
      ch = seed % 2 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    SCOPED_TRACE("seed " + std::to_string(seed));
    const outcome r = run({make("in.bin", bytes), path("report.txt")});
    expectReport(r, path("report.txt"), reportOf(bytes, modelVerdict(bytes)));
  }
}

}  // namespace
