// Runs the built tool as a child process in a given directory and collects
// its exit status, standard output and standard error. Standard input is
// /dev/null unless bytes are fed to it through a pipe.
#ifndef FDPRESERVE_TESTS_RUN_TOOL_H
#define FDPRESERVE_TESTS_RUN_TOOL_H

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

struct outcome {
  int status = -1;  // the exit status; -1 when a signal ended the process
  int signal = 0;   // that signal
  bool timedOut = false;  // the time guard ended it
  std::string out, err;
};

struct launch {
  std::vector<std::string> args;  // after the program name
  std::string dir;                // the working directory
  bool feedStdin = false;         // feed stdinBytes through a pipe
  std::string stdinBytes;
  std::string stdoutPath;         // empty: captured into outcome::out
  rlim_t addressSpace = 0;        // bytes; 0 for no limit
  // The time guard: SIGALRM ends a run that takes longer, so that a hang
  // fails its test instead of stalling the suite.
  unsigned timeoutSeconds = 30;
};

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
    int in = how.feedStdin ? feed[0] : open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (how.feedStdin) close(feed[1]);
    if (how.addressSpace != 0) {
      const rlimit limit = {how.addressSpace, how.addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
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

#endif  // FDPRESERVE_TESTS_RUN_TOOL_H
