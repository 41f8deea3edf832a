/*
 * Creates folders, deletes files and writes buffered output at host paths. Create opens the
 * descriptor, Write gathers bytes and hands them to the system in large blocks, and Close writes
 * the rest and frees the writer for another Create. A write error is remembered until Close, whose
 * result therefore covers the whole file.
 */
#include "platform/host_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fault.h"

namespace kv {

namespace {
constexpr size_t kFlushAt = 64 * 1024;
}  // namespace

struct HostFileWriter::State {
  int fd = -1;
  std::string buffer;
  bool failed = false;

  bool Flush() {
    size_t done = 0;
    while (done < buffer.size()) {
      // A write may take only part of the buffer, so the loop goes on from `done`; an interrupted
      // call is repeated.
      const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    buffer.clear();
    return true;
  }
};

bool HostFileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool EnsureHostFolder(const std::string& path) {
  struct stat st;
  // Follows links, so a link to a folder passes; an existing folder counts no kCreate step.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (TakeFault(FileStep::kCreate)) return false;
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool RemoveHostFile(const std::string& path) {
  if (TakeFault(FileStep::kDelete)) return false;
  return ::unlink(path.c_str()) == 0;
}

HostFileWriter::HostFileWriter() : state_(std::make_unique<State>()) {}

HostFileWriter::~HostFileWriter() {
  // Without a Close, bytes still in the buffer are dropped.
  if (state_->fd >= 0) ::close(state_->fd);
}

Result HostFileWriter::Create(const std::string& path, bool replace) {
  if (state_->fd >= 0) return kFailed;
  if (auto code = TakeFault(FileStep::kCreate)) return *code;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  state_->fd = ::open(path.c_str(), flags, 0644);
  state_->failed = false;
  state_->buffer.clear();
  return state_->fd >= 0 ? kOk : kFailed;
}

Result HostFileWriter::Write(std::string_view bytes) {
  if (state_->fd < 0) return kNotOpen;
  if (auto code = TakeFault(FileStep::kWrite)) {
    state_->failed = true;
    return *code;
  }
  state_->buffer.append(bytes);
  // With 65535 bytes held, one more byte sends all 65536.
  if (state_->buffer.size() >= kFlushAt && !state_->Flush()) {
    state_->failed = true;
    return kWriteFailed;
  }
  return kOk;
}

Result HostFileWriter::Close() {
  if (state_->fd < 0) return kFailed;
  const bool flushed = state_->Flush();
  const int fd = state_->fd;
  // Cleared before the fault check, so even a failed Close leaves the writer closed.
  state_->fd = -1;
  if (auto code = TakeFault(FileStep::kClose)) {
    ::close(fd);
    return *code;
  }
  const bool closed = ::close(fd) == 0;
  return flushed && closed && !state_->failed ? kOk : kFailed;
}

}  // namespace kv
