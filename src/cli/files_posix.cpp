// Files on POSIX systems: names are bytes passed on unchanged; a
// replacement file is made with open(O_CREAT | O_EXCL) and put in place
// with rename(), and the signals that stop a run are caught while it exists.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cli/files.h"

namespace fs = std::filesystem;

std::FILE* openFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

fs::path pathOf(const std::string& name) { return name; }

bool replaceableFile(const std::string& name, fs::path& file) {
  fs::path at = name;
  for (int links = 0; links < 40; ++links) {  // as many as the system follows
    std::error_code error;
    const fs::file_type type = fs::symlink_status(at, error).type();
    if (type == fs::file_type::regular || type == fs::file_type::not_found) {
      file = at;
      return true;
    }
    if (type != fs::file_type::symlink) return false;
    const fs::path to = fs::read_symlink(at, error);
    if (error) return false;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return false;
}

namespace {

// The signals that stop a run, and SIGXFSZ, which a file-size limit sends
// when the report would pass it.
constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int caughtCount = sizeof caught / sizeof caught[0];

// The replacement file's name while it exists, for the handler; the
// actions the handler replaced.
const char* volatile pending = nullptr;
struct sigaction before[caughtCount];
bool replaced[caughtCount];

extern "C" void removeAndStop(int signal) {
  if (const char* name = pending) unlink(name);
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);  // blocked until the handler returns, then the default action
}

// Holds the caught signals back while it lives, so that the file and the
// handler's knowledge of it change together.
class signalsHeld {
 public:
  signalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : caught) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &old);
  }
  ~signalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  signalsHeld(const signalsHeld&) = delete;
  signalsHeld& operator=(const signalsHeld&) = delete;

 private:
  sigset_t old;
};

// A signal that the caller ignores (nohup, a background job) stays ignored;
// the caught signals are held while this runs.
void arm(const char* name) {
  pending = name;
  struct sigaction handler = {};
  handler.sa_handler = removeAndStop;
  sigemptyset(&handler.sa_mask);
  for (int i = 0; i < caughtCount; ++i) {
    sigaction(caught[i], &handler, &before[i]);
    replaced[i] = (before[i].sa_flags & SA_SIGINFO) != 0 || before[i].sa_handler != SIG_IGN;
    if (!replaced[i]) sigaction(caught[i], &before[i], nullptr);
  }
}

void disarm() {
  for (int i = 0; i < caughtCount; ++i)
    if (replaced[i]) sigaction(caught[i], &before[i], nullptr);
  pending = nullptr;
}

}  // namespace

int replacementFile::create(const fs::path& target) {
  struct stat old;
  const bool existed = stat(target.c_str(), &old) == 0;
  if (existed && access(target.c_str(), W_OK) != 0) return errno;
  int fd = -1;
  {
    const signalsHeld held;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
      fs::path candidate = target.parent_path() /
                           filesDetail::uniqueName(static_cast<unsigned long>(getpid()), attempt);
      fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && (errno != EEXIST || attempt == 99)) return errno;
      if (fd >= 0) name = std::move(candidate);
    }
    arm(name.c_str());
  }
  int error = 0;
  if (existed) {
    // The owner and group where the system allows it (root, or a group of
    // this user's), then the permission bits, which a change of owner
    // may have cleared.
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Kept as this user's file: the permission bits still hold.
    }
    // Most new files already have the old one's bits under the umask:
    // a change of mode is a write to the file system's journal.
    struct stat made;
    if ((fstat(fd, &made) != 0 || (made.st_mode & 07777) != (old.st_mode & 07777)) &&
        fchmod(fd, old.st_mode & 07777) != 0)
      error = errno;
  }
  if (error == 0 && (out = fdopen(fd, "w")) == nullptr) error = errno;
  if (error != 0) {
    ::close(fd);
    remove();
    return error;
  }
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  replaces = existed;
  return 0;
}

void replacementFile::startWriteOut() {
  if (std::fflush(out) != 0 || !replaces) return;
#if defined(__linux__)
  // Neither waits for the disk nor writes metadata: not a sync. A failure
  // here only leaves the write-out to the system, as before.
  sync_file_range(fileno(out), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

int replacementFile::moveOver(const fs::path& target) {
  const signalsHeld held;
  if (std::rename(name.c_str(), target.c_str()) != 0) return errno;
  disarm();
  name.clear();
  return 0;
}

void replacementFile::remove() {
  if (name.empty()) return;
  const signalsHeld held;
  unlink(name.c_str());
  disarm();
  name.clear();
}

#endif  // !_WIN32
