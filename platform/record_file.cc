#include "platform/record_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/fault.h"
#include "platform/host_path.h"
#include "platform/shared_file.h"

namespace kv {
namespace {

constexpr size_t kWindow = 64 * 1024;
constexpr uint64_t kAlign = 4096;
constexpr uint8_t kTextFill = 0x1A;

using Key = std::pair<dev_t, ino_t>;

std::map<Key, std::weak_ptr<SharedFile>>& Registry() {
  // Never destroyed: the exit flush below may run after static destructors.
  static auto* registry = new std::map<Key, std::weak_ptr<SharedFile>>();
  return *registry;
}

void FlushAllAtExit() {
  for (auto& [key, weak] : Registry()) {
    if (auto file = weak.lock()) file->Flush();
  }
}

bool PreadAll(int fd, uint8_t* p, size_t n, uint64_t off, size_t& got) {
  got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(off + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return true;
}

bool PwriteAll(int fd, const uint8_t* p, size_t n, uint64_t off) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

SharedFile::~SharedFile() { CloseHost(); }

std::shared_ptr<SharedFile> SharedFile::Register(int fd, bool writable, bool truncated) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  static bool exit_hook = (std::atexit(FlushAllAtExit), true);
  (void)exit_hook;
  Key key{st.st_dev, st.st_ino};
  auto& registry = Registry();
  auto it = registry.find(key);
  if (it != registry.end()) {
    auto existing = it->second.lock();
    if (existing) {
      if (truncated) {
        // The file was just emptied: whatever the buffer held is gone.
        ::close(existing->fd_);
        existing->fd_ = fd;
        existing->writable_ = true;
        existing->failed_ = false;
        existing->size_ = 0;
        existing->buf_.clear();
        existing->buf_off_ = 0;
        existing->dirty_lo_ = existing->dirty_hi_ = 0;
      } else if (writable && !existing->writable_) {
        ::close(existing->fd_);
        existing->fd_ = fd;
        existing->writable_ = true;
      } else {
        ::close(fd);
      }
      return existing;
    }
  }
  std::shared_ptr<SharedFile> file(new SharedFile());
  file->fd_ = fd;
  file->writable_ = writable;
  file->dev_ = st.st_dev;
  file->ino_ = st.st_ino;
  file->size_ = truncated ? 0 : static_cast<uint64_t>(st.st_size);
  registry[key] = file;
  return file;
}

std::shared_ptr<SharedFile> SharedFile::OpenExisting(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  bool writable = true;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) return nullptr;
  return Register(fd, writable, false);
}

std::shared_ptr<SharedFile> SharedFile::CreateEmpty(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return Register(fd, true, true);
}

bool SharedFile::Load(uint64_t offset, size_t length) {
  if (!buf_.empty() && offset >= buf_off_ && offset + length <= buf_off_ + buf_.size()) {
    return true;
  }
  if (!Flush()) return false;
  uint64_t start = offset - offset % kAlign;
  size_t cap = std::max(kWindow, length);
  if (offset + length > start + cap) start = offset;
  buf_.assign(cap, 0);
  buf_off_ = start;
  dirty_lo_ = dirty_hi_ = 0;
  if (start < size_) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(cap, size_ - start));
    size_t got = 0;
    if (!PreadAll(fd_, buf_.data(), want, start, got)) {
      buf_.clear();
      return false;
    }
  }
  return true;
}

int64_t SharedFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (fd_ < 0) return -1;
  if (offset >= size_) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - offset));
  if (n == 0) return 0;
  if (!Load(offset, n)) return -1;
  std::memcpy(out.data(), buf_.data() + (offset - buf_off_), n);
  return static_cast<int64_t>(n);
}

bool SharedFile::WriteAt(uint64_t offset, std::span<const uint8_t> in) {
  if (fd_ < 0 || !writable_) return false;
  if (in.empty()) return true;
  if (!Load(offset, in.size())) return false;
  size_t at = static_cast<size_t>(offset - buf_off_);
  std::memcpy(buf_.data() + at, in.data(), in.size());
  if (dirty_hi_ == dirty_lo_) {
    dirty_lo_ = at;
    dirty_hi_ = at + in.size();
  } else {
    dirty_lo_ = std::min(dirty_lo_, at);
    dirty_hi_ = std::max(dirty_hi_, at + in.size());
  }
  size_ = std::max<uint64_t>(size_, offset + in.size());
  return true;
}

bool SharedFile::Flush() {
  if (fd_ < 0) return false;
  if (dirty_hi_ > dirty_lo_) {
    bool ok = PwriteAll(fd_, buf_.data() + dirty_lo_, dirty_hi_ - dirty_lo_, buf_off_ + dirty_lo_);
    dirty_lo_ = dirty_hi_ = 0;
    if (!ok) failed_ = true;
  }
  return !failed_;
}

bool SharedFile::CloseHost() {
  bool ok = false;
  if (fd_ >= 0) {
    ok = Flush();
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
  }
  auto& registry = Registry();
  auto it = registry.find(Key{dev_, ino_});
  if (it != registry.end()) {
    auto live = it->second.lock();
    if (!live || live.get() == this) registry.erase(it);
  }
  return ok;
}

void ForgetHostFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  auto& registry = Registry();
  auto it = registry.find(Key{st.st_dev, st.st_ino});
  if (it == registry.end()) return;
  if (auto file = it->second.lock()) file->Flush();
  registry.erase(it);
}

// ---------------------------------------------------------------------------

RecordFile::~RecordFile() {
  if (file_ && file_.use_count() == 1) file_->CloseHost();
  file_.reset();
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : file_(std::move(other.file_)), record_size_(other.record_size_) {
  other.record_size_ = 0;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (file_ && file_.use_count() == 1) file_->CloseHost();
    file_ = std::move(other.file_);
    record_size_ = other.record_size_;
    other.record_size_ = 0;
  }
  return *this;
}

Result RecordFile::Open(std::string_view name, uint32_t record_size) {
  if (file_) {
    if (file_.use_count() == 1)
      file_->CloseHost();
    else
      file_->Flush();
    file_.reset();
  }
  if (auto fault = TakeFault(FileStep::kOpen)) return *fault;
  if (record_size == 0 || record_size > 65535) return kFailed;
  auto path = HostPath(name);
  if (!path) return kFailed;
  file_ = SharedFile::OpenExisting(*path);
  if (!file_) return kFailed;
  record_size_ = record_size;
  return kOk;
}

Result RecordFile::Create(std::string_view name, uint32_t record_size) {
  if (file_) {
    if (file_.use_count() == 1)
      file_->CloseHost();
    else
      file_->Flush();
    file_.reset();
  }
  if (auto fault = TakeFault(FileStep::kCreate)) return *fault;
  if (record_size == 0 || record_size > 65535) return kFailed;
  auto path = HostPath(name);
  if (!path) return kFailed;
  file_ = SharedFile::CreateEmpty(*path);
  if (!file_) return kFailed;
  record_size_ = record_size;
  return kOk;
}

Result RecordFile::Close() {
  auto fault = TakeFault(FileStep::kClose);
  if (!file_) return fault ? *fault : kFailed;
  bool ok = file_.use_count() == 1 ? file_->CloseHost() : file_->Flush();
  file_.reset();
  if (fault) return *fault;
  return ok ? kOk : kFailed;
}

Result RecordFile::Read(uint32_t record, std::span<uint8_t> out) {
  if (auto fault = TakeFault(FileStep::kRead)) return *fault;
  if (!file_) return kNotOpen;
  size_t n = std::min<size_t>(out.size(), record_size_);
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (offset >= file_->size()) return kEndOfFile;
  int64_t got = file_->ReadAt(offset, out.first(n));
  if (got < 0) return kReadFailed;
  std::fill(out.begin() + got, out.begin() + static_cast<std::ptrdiff_t>(n), kTextFill);
  return kOk;
}

Result RecordFile::Write(uint32_t record, std::span<const uint8_t> in) {
  if (auto fault = TakeFault(FileStep::kWrite)) return *fault;
  if (!file_) return kNotOpen;
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (in.size() >= record_size_) {
    return file_->WriteAt(offset, in.first(record_size_)) ? kOk : kWriteFailed;
  }
  std::vector<uint8_t> padded(record_size_, 0);
  std::copy(in.begin(), in.end(), padded.begin());
  return file_->WriteAt(offset, padded) ? kOk : kWriteFailed;
}

std::optional<uint32_t> RecordFile::SizeInRecords() const {
  if (!file_ || record_size_ == 0) return std::nullopt;
  uint64_t records = (file_->size() + record_size_ - 1) / record_size_;
  return static_cast<uint32_t>(std::min<uint64_t>(records, UINT32_MAX));
}

}  // namespace kv
