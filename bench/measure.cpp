// Runs a command several times and prints the median wall-clock seconds
// and the largest peak resident set size (KiB) of the runs:
//
//   fdpreserve_measure RUNS TIMEOUT_SECONDS COMMAND [ARGS...]
//
// Output: "SECONDS RSS_KIB", or "timeout -" when a run exceeds the timeout
// (the remaining runs are skipped), or "failed STATUS" when a run fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fdpreserve_measure RUNS TIMEOUT COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const double timeout = std::atof(argv[2]);
  std::vector<double> seconds;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
      execvp(argv[3], argv + 3);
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
      std::printf("timeout -\n");
      return 0;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("failed %d\n", status);
      return 0;
    }
    seconds.push_back(elapsed);
    peak = std::max(peak, usage.ru_maxrss);
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.4f %ld\n", seconds[seconds.size() / 2], peak);
  return 0;
}
