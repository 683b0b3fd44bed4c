// Runs the built tool as a child process in a given directory and collects
// its exit status, standard output and standard error. Standard input is
// the null device unless bytes are fed to it through a pipe or a file is
// opened for it. POSIX systems use fork and exec; Windows uses
// CreateProcessW with the arguments and names taken as UTF-8.
#ifndef FDPRESERVE_TESTS_RUN_TOOL_H
#define FDPRESERVE_TESTS_RUN_TOOL_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

struct outcome {
  int status = -1;        // the exit status; -1 when a signal ended the process
  int signal = 0;         // that signal (SIGTERM on Windows: the time limit)
  bool timedOut = false;  // the time guard ended it
  std::string out, err;
};

struct launch {
  std::vector<std::string> args;  // after the program name
  std::string dir;                // the working directory
  bool feedStdin = false;         // feed stdinBytes through a pipe
  std::string stdinBytes;
  std::string stdinPath;           // absolute; when not feeding, opened as standard input
  std::string stdoutPath;          // empty: captured into outcome::out
  std::uint64_t addressSpace = 0;  // bytes; 0 for no limit (Windows: the
                                   // memory the process may commit)
  // The time guard: a run that takes longer is ended (SIGALRM; on Windows
  // terminated), so that a hang fails its test instead of stalling the suite.
  unsigned timeoutSeconds = 30;
  // POSIX only. The largest file the child may write, in bytes (0: no
  // limit; with a limit it writes no core file either), and whether
  // SIGXFSZ is ignored, so that a write beyond the limit fails with EFBIG
  // instead of ending the child.
  std::uint64_t fileSizeLimit = 0;
  bool fileSizeSignalIgnored = false;
  // POSIX only. Called with the child's process id once it has started,
  // before it is waited for.
  std::function<void(long)> whileRunning;
};

#ifdef _WIN32

// True when this process runs under wine rather than Windows itself.
inline bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace runToolDetail {

inline std::wstring wide(const std::string& utf8) { return pathOf(utf8).wstring(); }

// One argument quoted so that the C runtime's parser gives it back as it
// is: backslashes are doubled only before a quote.
inline std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

struct handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  handle() = default;
  explicit handle(HANDLE value) : h(value) {}
  ~handle() { reset(); }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  void reset(HANDLE value = INVALID_HANDLE_VALUE) {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    h = value;
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

inline HANDLE inheritable(const std::wstring& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace runToolDetail

inline outcome runTool(const std::string& binary, const launch& how) {
  using namespace runToolDetail;
  const std::string outPath =
      how.stdoutPath.empty() ? how.dir + "/stdout.captured" : how.stdoutPath;
  const std::string errPath = how.dir + "/stderr.captured";

  std::wstring commandLine = quoted(wide(binary));
  for (const std::string& arg : how.args) commandLine += L" " + quoted(wide(arg));

  handle in, feed, out, err;
  if (how.feedStdin) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) throw std::runtime_error("CreatePipe");
    in.reset(readEnd);
    feed.reset(writeEnd);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  } else {
    in.reset(inheritable(how.stdinPath.empty() ? L"NUL" : wide(how.stdinPath), GENERIC_READ,
                         OPEN_EXISTING));
  }
  out.reset(inheritable(wide(outPath), GENERIC_WRITE, CREATE_ALWAYS));
  err.reset(inheritable(wide(errPath), GENERIC_WRITE, CREATE_ALWAYS));
  if (!in.ok() || !out.ok() || !err.ok()) throw std::runtime_error("cannot open the child's files");

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.h;
  startup.hStdOutput = out.h;
  startup.hStdError = err.h;
  PROCESS_INFORMATION process = {};
  const std::wstring application = wide(binary);
  const std::wstring directory = wide(how.dir);
  // wine's process start now and then fails with ERROR_INTERNAL_ERROR while
  // its server is busy starting other tests' children; a later try works.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(application.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, directory.c_str(), &startup,
                       &process))
      break;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 10)
      throw std::runtime_error("CreateProcessW failed with error " + std::to_string(error));
    Sleep(100u * static_cast<DWORD>(attempt));
  }
  handle child(process.hProcess), thread(process.hThread);
  handle job;
  if (how.addressSpace != 0) {
    job.reset(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = static_cast<SIZE_T>(how.addressSpace);
    if (!job.ok() ||
        !SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
        !AssignProcessToJobObject(job.h, child.h)) {
      TerminateProcess(child.h, 126);
      throw std::runtime_error("cannot limit the child's memory");
    }
  }
  ResumeThread(thread.h);
  in.reset();
  out.reset();
  err.reset();

  if (how.feedStdin) {
    const char* at = how.stdinBytes.data();
    std::size_t left = how.stdinBytes.size();
    while (left > 0) {
      DWORD put = 0;
      const DWORD size = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
      if (!WriteFile(feed.h, at, size, &put, nullptr) || put == 0) break;
      at += put;
      left -= put;
    }
    feed.reset();
  }
  outcome result;
  if (WaitForSingleObject(child.h, how.timeoutSeconds * 1000u) == WAIT_TIMEOUT) {
    TerminateProcess(child.h, 1);
    WaitForSingleObject(child.h, INFINITE);
    result.signal = SIGTERM;
    result.timedOut = true;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(child.h, &code);
    result.status = static_cast<int>(code);
  }
  if (how.stdoutPath.empty()) result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

// A named pipe, Windows' counterpart of a FIFO: made at once under a fresh
// name (\\.\pipe\fdpreserve-N); a thread writes bytes into it once a reader
// has connected. Never blocks for good: gives up when no reader comes within
// the time limit or the reader goes away.
class namedPipeFeeder {
 public:
  explicit namedPipeFeeder(const std::string& bytes) : data(bytes) {
    static unsigned count = 0;
    pipeName = "\\\\.\\pipe\\fdpreserve-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++count);
    pipe.reset(CreateNamedPipeW(runToolDetail::wide(pipeName).c_str(),
                                PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 1 << 16, 0, nullptr));
    event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!pipe.ok() || !event.ok()) throw std::runtime_error("cannot make a named pipe");
    writer = std::thread([this] { feed(); });
  }
  ~namedPipeFeeder() { writer.join(); }
  namedPipeFeeder(const namedPipeFeeder&) = delete;
  namedPipeFeeder& operator=(const namedPipeFeeder&) = delete;

  const std::string& name() const { return pipeName; }

 private:
  // Waits for the pending operation on the pipe; false when it failed or
  // took longer than the time limit.
  bool finished(OVERLAPPED& pending, DWORD& count) {
    if (WaitForSingleObject(event.h, 20000) != WAIT_OBJECT_0) {
      CancelIo(pipe.h);
      GetOverlappedResult(pipe.h, &pending, &count, TRUE);
      return false;
    }
    return GetOverlappedResult(pipe.h, &pending, &count, FALSE) != 0;
  }

  void feed() {
    OVERLAPPED pending = {};
    pending.hEvent = event.h;
    DWORD count = 0;
    if (!ConnectNamedPipe(pipe.h, &pending)) {
      const DWORD error = GetLastError();
      if (error == ERROR_IO_PENDING) {
        if (!finished(pending, count)) return;
      } else if (error != ERROR_PIPE_CONNECTED) {
        return;
      }
    }
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
      ResetEvent(event.h);
      const DWORD size = static_cast<DWORD>(left < (1u << 16) ? left : (1u << 16));
      if (!WriteFile(pipe.h, at, size, nullptr, &pending) && GetLastError() != ERROR_IO_PENDING)
        return;
      if (!finished(pending, count) || count == 0) return;
      at += count;
      left -= count;
    }
    // Closing (not disconnecting) leaves what is still in the pipe to the
    // reader, which then sees the end of the file.
    pipe.reset();
  }

  std::string data;
  std::string pipeName;
  runToolDetail::handle pipe, event;
  std::thread writer;
};

#else

inline outcome runTool(const std::string& binary, const launch& how) {
  const std::string outPath =
      how.stdoutPath.empty() ? how.dir + "/stdout.captured" : how.stdoutPath;
  const std::string errPath = how.dir + "/stderr.captured";
  std::vector<std::string> args = how.args;
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int feed[2] = {-1, -1};
  if (how.feedStdin && pipe(feed) != 0) throw std::runtime_error("pipe");
  // The tool may stop reading early; a write into the closed pipe must
  // then fail instead of killing the test.
  signal(SIGPIPE, SIG_IGN);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(how.dir.c_str()) != 0) _exit(126);
    const char* inPath = how.stdinPath.empty() ? "/dev/null" : how.stdinPath.c_str();
    int in = how.feedStdin ? feed[0] : open(inPath, O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (how.feedStdin) close(feed[1]);
    if (how.addressSpace != 0) {
      const rlimit limit = {static_cast<rlim_t>(how.addressSpace),
                            static_cast<rlim_t>(how.addressSpace)};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (how.fileSizeLimit != 0) {
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const rlimit limit = {static_cast<rlim_t>(how.fileSizeLimit),
                            static_cast<rlim_t>(how.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (how.fileSizeSignalIgnored) signal(SIGXFSZ, SIG_IGN);
    alarm(how.timeoutSeconds);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  if (how.feedStdin) {
    close(feed[0]);
    const char* at = how.stdinBytes.data();
    std::size_t left = how.stdinBytes.size();
    while (left > 0) {
      const ssize_t put = ::write(feed[1], at, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      at += put;
      left -= static_cast<std::size_t>(put);
    }
    close(feed[1]);
  }
  if (how.whileRunning) how.whileRunning(static_cast<long>(pid));
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  outcome result;
  if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
  result.timedOut = result.signal == SIGALRM;
  if (how.stdoutPath.empty()) result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

// Writes bytes into the FIFO at path once a reader has opened it. Never
// blocks for good: gives up when no reader comes within the time limit or
// the reader goes away.
inline void feedFifo(const std::string& path, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    at += put;
    left -= static_cast<std::size_t>(put);
  }
  close(fd);
}

#endif

#endif  // FDPRESERVE_TESTS_RUN_TOOL_H
