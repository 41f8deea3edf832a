#include "platform/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// O_NONBLOCK keeps an open of a FIFO from waiting for a writer; for the
// regular files that pass the check it has no effect.
constexpr int kCommonFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Keeps `fd` when it is a regular file, else closes it.
int OnlyRegular(int fd) {
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, bool& writable) {
  writable = true;
  int fd = ::open(path.c_str(), O_RDWR | kCommonFlags);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | kCommonFlags);
    writable = false;
  }
  return OnlyRegular(fd);
}

int OpenRegularFileReadOnly(const std::string& path) {
  return OnlyRegular(::open(path.c_str(), O_RDONLY | kCommonFlags));
}

int CreateRegularFile(const std::string& path) {
  // No O_TRUNC: what is emptied must first be seen to be a regular file.
  int fd = OnlyRegular(::open(path.c_str(), O_RDWR | O_CREAT | kCommonFlags, 0644));
  if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace kv
