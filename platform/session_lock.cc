#include "platform/session_lock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/fault.h"
#include "platform/host_path.h"

namespace kv {
namespace {

struct Held {
  dev_t dev;
  ino_t ino;
  int fd;
  bool own;  // opened by this process (else inherited from the driver)
};

std::vector<Held>& HeldLocks() {
  static auto* held = new std::vector<Held>();
  return *held;
}

bool IsHeldHere(const struct stat& st) {
  for (const Held& h : HeldLocks()) {
    if (h.dev == st.st_dev && h.ino == st.st_ino) return true;
  }
  return false;
}

bool IsHeldFd(int fd) {
  for (const Held& h : HeldLocks()) {
    if (h.fd == fd) return true;
  }
  return false;
}

// The open descriptors of this process above stderr, except those it holds
// locks with.
std::vector<int> OtherDescriptors() {
  std::vector<int> fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
      char* end = nullptr;
      const long n = ::strtol(e->d_name, &end, 10);
      if (end == e->d_name || *end != '\0' || n <= 2 || n > INT_MAX || n == own) continue;
      fds.push_back(static_cast<int>(n));
    }
    ::closedir(d);
  } else {
    const long max = std::min(::sysconf(_SC_OPEN_MAX), 4096L);
    for (int fd = 3; fd < max; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
    }
  }
  fds.erase(std::remove_if(fds.begin(), fds.end(), IsHeldFd), fds.end());
  return fds;
}

// The errno of the last lock refused (EWOULDBLOCK: another holder).
int g_refused_with = EWOULDBLOCK;

// flock(LOCK_EX | LOCK_NB) on `fd`, through the fault seam.
int LockFolderFd(int fd) {
  if (const int error = host_change::LockFailure(); error != 0) {
    errno = error;
    return -1;
  }
  return ::flock(fd, LOCK_EX | LOCK_NB);
}

// The folder of a drive as a line shows it: its real path.
std::string ShownFolder(char drive) {
  const std::string folder = DriveFolder(drive).value_or(".");
  char real[PATH_MAX];
  const std::string where = ::realpath(folder.c_str(), real) != nullptr ? real : folder;
  if (drive == 0) return "Programmverzeichnis " + where;
  return std::string("Datenplatte ") + drive + ": " + where;
}

// The real folder of a drive, when the drive is present.
std::optional<std::string> PresentFolder(char drive, struct stat& st) {
  auto folder = DriveFolder(drive);
  if (!folder || ::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return folder;
}

}  // namespace

bool LockDriveFolder(char drive) {
  struct stat st;
  auto folder = PresentFolder(drive, st);
  if (!folder) return true;
  if (IsHeldHere(st)) return true;
  // A descriptor of this folder from the driver: locking it takes (or
  // confirms) the lock of the driver's session.
  for (int fd : OtherDescriptors()) {
    struct stat fst;
    if (::fstat(fd, &fst) != 0 || !S_ISDIR(fst.st_mode) || fst.st_dev != st.st_dev ||
        fst.st_ino != st.st_ino) {
      continue;
    }
    if (LockFolderFd(fd) == 0) {
      HeldLocks().push_back({st.st_dev, st.st_ino, fd, false});
      return true;
    }
  }
  const int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a folder that cannot be opened is not worked on either
  if (LockFolderFd(fd) == 0) {
    HeldLocks().push_back({st.st_dev, st.st_ino, fd, true});
    return true;
  }
  // Another holder refuses, and so does a folder that cannot be locked at
  // all (ENOLCK, EINVAL, ...): a second session there would go unnoticed.
  g_refused_with = errno;
  ::close(fd);
  return false;
}

void ReleaseFolderLocks() {
  auto& held = HeldLocks();
  for (const Held& h : held) {
    if (h.own) ::close(h.fd);
  }
  held.clear();
}

std::vector<int> ShareFoldersWithPrograms() {
  std::vector<int> fds;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const Held& h : HeldLocks()) {
    ::fcntl(h.fd, F_SETFD, 0);
    fds.push_back(h.fd);
    seen.emplace_back(h.dev, h.ino);
  }
  for (char drive = 'A'; drive <= 'P'; ++drive) {
    struct stat st;
    auto folder = PresentFolder(drive, st);
    if (!folder) continue;
    const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    const int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) continue;
    fds.push_back(fd);
    seen.push_back(id);
  }
  return fds;
}

std::string InUseLine(char drive) { return "Das System wird schon benutzt: " + ShownFolder(drive); }

std::string NoLockLine(char drive) {
  return "Das System kann nicht gesperrt werden: " + ShownFolder(drive);
}

std::string RefusalLine(char drive) {
  return g_refused_with == EWOULDBLOCK ? InUseLine(drive) : NoLockLine(drive);
}

bool SessionGuard::Claim(char drive) {
  if (LockDriveFolder(drive)) return true;
  TheConsole().Write(RefusalLine(drive) + "\r\n");
  TheConsole().Flush();
  return false;
}

}  // namespace kv
