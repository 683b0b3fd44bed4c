// Runs one or more commands several times, taking turns, and prints for
// each the median wall-clock seconds and the largest peak resident set
// size (KiB) of its runs:
//
//   fdpreserve_measure RUNS TIMEOUT_SECONDS COMMAND [ARGS...] [:: COMMAND [ARGS...]]...
//
// Taking turns puts the commands under the same load of the machine, so
// that their ratio holds even while the machine's speed drifts.
// Output, one line per command: "SECONDS RSS_KIB", or "timeout -" when a
// run exceeds the timeout, or "failed STATUS" when a run fails (that
// command is then not run again).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct command {
  std::vector<char*> argv;  // null-terminated
  std::vector<double> seconds;
  long peak = 0;
  std::string ended;  // "timeout -" or "failed STATUS" once a run has gone wrong
};

// One run of c, within timeout seconds.
void runOnce(command& c, double timeout) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execvp(c.argv[0], c.argv.data());
    _exit(127);
  }
  // A watchdog kills the child at the timeout; the wait itself blocks.
  std::atomic<bool> finished{false}, killed{false};
  std::thread watchdog([&] {
    while (!finished) {
      const double waited =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (waited > timeout) {
        killed = true;
        kill(child, SIGKILL);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  finished = true;
  watchdog.join();
  if (killed) {
    c.ended = "timeout -";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    c.ended = "failed " + std::to_string(status);
  } else {
    c.seconds.push_back(elapsed);
    c.peak = std::max(c.peak, usage.ru_maxrss);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: fdpreserve_measure RUNS TIMEOUT COMMAND [ARGS...] [:: COMMAND...]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const double timeout = std::atof(argv[2]);
  std::vector<command> commands(1);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "::") == 0) {
      commands.emplace_back();
      continue;
    }
    commands.back().argv.push_back(argv[i]);
  }
  for (command& c : commands) {
    if (c.argv.empty()) {
      std::fprintf(stderr, "fdpreserve_measure: empty command\n");
      return 2;
    }
    c.argv.push_back(nullptr);
  }
  for (int run = 0; run < runs; ++run)
    for (command& c : commands)
      if (c.ended.empty()) runOnce(c, timeout);
  for (command& c : commands) {
    if (!c.ended.empty()) {
      std::printf("%s\n", c.ended.c_str());
      continue;
    }
    std::sort(c.seconds.begin(), c.seconds.end());
    std::printf("%.4f %ld\n", c.seconds[c.seconds.size() / 2], c.peak);
  }
  return 0;
}
