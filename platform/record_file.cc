#include "platform/record_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/fault.h"
#include "platform/host_path.h"
#include "platform/regular_file.h"
#include "platform/shared_file.h"

namespace kv {
namespace {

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

constexpr size_t kMaxIov = 64;

// Moves past `n` bytes of an iovec array.
void Advance(std::vector<iovec>& iov, size_t& first, size_t n) {
  while (n > 0 && first < iov.size()) {
    if (n >= iov[first].iov_len) {
      n -= iov[first].iov_len;
      iov[first].iov_len = 0;
      ++first;
    } else {
      iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + n;
      iov[first].iov_len -= n;
      n = 0;
    }
  }
}

// Reads up to `want` bytes at `off` into the buffers; `got` tells how many
// came (fewer at the end of the file).
bool PreadvAll(int fd, const iovec* buffers, size_t count, size_t want, uint64_t off, size_t& got) {
  std::vector<iovec> iov(buffers, buffers + count);
  // Only `want` bytes are asked for.
  size_t left = want;
  for (iovec& v : iov) {
    v.iov_len = std::min(v.iov_len, left);
    left -= v.iov_len;
  }
  got = 0;
  size_t first = 0;
  while (got < want) {
    ssize_t r = ::preadv(fd, iov.data() + first, static_cast<int>(iov.size() - first),
                         static_cast<off_t>(off + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
    Advance(iov, first, static_cast<size_t>(r));
  }
  return true;
}

bool PwritevAll(int fd, std::vector<iovec> iov, size_t total, uint64_t off) {
  size_t done = 0;
  size_t first = 0;
  while (done < total) {
    ssize_t r = ::pwritev(fd, iov.data() + first, static_cast<int>(iov.size() - first),
                          static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    done += static_cast<size_t>(r);
    Advance(iov, first, static_cast<size_t>(r));
  }
  return true;
}

}  // namespace

namespace {

// Page buffers of files let go, kept for the next pages, so that a program
// working through large files touches the same memory again instead of
// growing and shrinking its heap.
std::vector<std::unique_ptr<uint8_t[]>>& PagePool() {
  static auto* pool = new std::vector<std::unique_ptr<uint8_t[]>>();
  return *pool;
}

std::unique_ptr<uint8_t[]> NewPageBuffer(size_t size) {
  auto& pool = PagePool();
  if (pool.empty()) return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
  auto buffer = std::move(pool.back());
  pool.pop_back();
  return buffer;
}

void ReleasePageBuffer(std::unique_ptr<uint8_t[]> buffer) {
  constexpr size_t kPoolLimit = 256;  // 4 MiB
  if (buffer && PagePool().size() < kPoolLimit) PagePool().push_back(std::move(buffer));
}

}  // namespace

SharedFile::~SharedFile() {
  CloseHost();
  DropPages();
}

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
        existing->host_size_ = 0;
        existing->DropPages();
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
  file->host_size_ = file->size_;
  registry[key] = file;
  return file;
}

std::shared_ptr<SharedFile> SharedFile::OpenExisting(const std::string& path) {
  bool writable = true;
  int fd = OpenRegularFile(path, writable);
  if (fd < 0) return nullptr;
  return Register(fd, writable, false);
}

std::shared_ptr<SharedFile> SharedFile::CreateEmpty(const std::string& path) {
  int fd = CreateRegularFile(path);
  if (fd < 0) return nullptr;
  return Register(fd, true, true);
}

void SharedFile::DropPages() {
  for (auto& [index, page] : pages_) ReleasePageBuffer(std::move(page.data));
  pages_.clear();
  last_page_ = nullptr;
}

bool SharedFile::MakeRoom(size_t count) {
  if (pages_.size() + count <= kMaxPages) return true;
  // Write everything back first, so that the dirty pages go out in file
  // order and in as few system calls as possible; then the least recently
  // used pages make the room.
  if (!Flush()) return false;
  while (!pages_.empty() && pages_.size() + count > kMaxPages) {
    auto oldest = pages_.begin();
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    if (&oldest->second == last_page_) last_page_ = nullptr;
    ReleasePageBuffer(std::move(oldest->second.data));
    pages_.erase(oldest);
  }
  return true;
}

SharedFile::Page* SharedFile::GetPage(uint64_t index) {
  if (last_page_ != nullptr && last_index_ == index) {
    last_page_->last_use = ++use_clock_;
    return last_page_;
  }
  auto it = pages_.find(index);
  if (it == pages_.end()) {
    // Read this page and the uncached pages after it that the host file
    // holds, up to kReadAhead, in one call.
    size_t count = 1;
    while (count < kReadAhead && (index + count) * kPageSize < host_size_ &&
           pages_.find(index + count) == pages_.end()) {
      ++count;
    }
    if (!MakeRoom(count)) return nullptr;
    std::vector<std::unique_ptr<uint8_t[]>> data(count);
    std::vector<iovec> iov(count);
    for (size_t i = 0; i < count; ++i) {
      data[i] = NewPageBuffer(kPageSize);
      iov[i].iov_base = data[i].get();
      iov[i].iov_len = kPageSize;
    }
    const uint64_t start = index * kPageSize;
    size_t got = 0;
    if (start < host_size_) {
      const uint64_t want = std::min<uint64_t>(uint64_t{count} * kPageSize, host_size_ - start);
      if (!PreadvAll(fd_, iov.data(), count, static_cast<size_t>(want), start, got)) {
        return nullptr;
      }
    }
    // What the host file does not hold is made zero only when it is read
    // or passed over by a write (a gap), so a page that is written whole is
    // never cleared first.
    for (size_t i = 0; i < count; ++i) {
      const size_t page_lo = i * kPageSize;
      const size_t filled = got > page_lo ? std::min<size_t>(got - page_lo, kPageSize) : 0;
      Page& page = pages_[index + i];
      page.data = std::move(data[i]);
      page.valid = static_cast<uint32_t>(filled);
      page.last_use = ++use_clock_;
    }
    it = pages_.find(index);
  }
  it->second.last_use = ++use_clock_;
  last_index_ = index;
  last_page_ = &it->second;
  return last_page_;
}

int64_t SharedFile::ReadAtPages(uint64_t offset, std::span<uint8_t> out) {
  if (fd_ < 0) return -1;
  if (offset >= size_) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - offset));
  size_t done = 0;
  while (done < n) {
    const uint64_t at = offset + done;
    Page* page = GetPage(at / kPageSize);
    if (page == nullptr) return -1;
    const size_t in_page = static_cast<size_t>(at % kPageSize);
    const size_t take = std::min<size_t>(n - done, kPageSize - in_page);
    if (in_page + take > page->valid) {  // a gap within the file
      std::memset(page->data.get() + page->valid, 0, in_page + take - page->valid);
      page->valid = static_cast<uint32_t>(in_page + take);
    }
    std::memcpy(out.data() + done, page->data.get() + in_page, take);
    done += take;
  }
  return static_cast<int64_t>(n);
}

bool SharedFile::WriteAtPages(uint64_t offset, std::span<const uint8_t> in) {
  if (fd_ < 0 || !writable_) return false;
  if (in.empty()) return true;
  size_t done = 0;
  while (done < in.size()) {
    const uint64_t at = offset + done;
    Page* page = GetPage(at / kPageSize);
    if (page == nullptr) return false;
    const uint32_t in_page = static_cast<uint32_t>(at % kPageSize);
    const uint32_t take =
        static_cast<uint32_t>(std::min<size_t>(in.size() - done, kPageSize - in_page));
    if (in_page > page->valid) {  // a gap before the written bytes
      std::memset(page->data.get() + page->valid, 0, in_page - page->valid);
    }
    page->valid = std::max(page->valid, in_page + take);
    std::memcpy(page->data.get() + in_page, in.data() + done, take);
    if (!page->dirty()) {
      page->dirty_lo = in_page;
      page->dirty_hi = in_page + take;
    } else {
      page->dirty_lo = std::min(page->dirty_lo, in_page);
      page->dirty_hi = std::max(page->dirty_hi, in_page + take);
    }
    done += take;
  }
  size_ = std::max<uint64_t>(size_, offset + in.size());
  return true;
}

bool SharedFile::Flush() {
  if (fd_ < 0) return false;
  std::vector<std::pair<uint64_t, Page*>> dirty;
  for (auto& [index, page] : pages_) {
    if (page.dirty()) dirty.emplace_back(index, &page);
  }
  std::sort(dirty.begin(), dirty.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Neighbouring dirty ranges (one ends at its page's end, the next starts
  // at its page's start) go out in one call.
  std::vector<iovec> iov;
  size_t i = 0;
  while (i < dirty.size()) {
    const uint64_t start = dirty[i].first * kPageSize + dirty[i].second->dirty_lo;
    size_t total = 0;
    iov.clear();
    size_t j = i;
    for (;;) {
      Page* page = dirty[j].second;
      iov.push_back({page->data.get() + page->dirty_lo, page->dirty_hi - page->dirty_lo});
      total += page->dirty_hi - page->dirty_lo;
      const bool joins = j + 1 < dirty.size() && dirty[j + 1].first == dirty[j].first + 1 &&
                         page->dirty_hi == kPageSize && dirty[j + 1].second->dirty_lo == 0 &&
                         iov.size() < kMaxIov;
      if (!joins) break;
      ++j;
    }
    if (PwritevAll(fd_, iov, total, start)) {
      host_size_ = std::max<uint64_t>(host_size_, start + total);
    } else {
      failed_ = true;
    }
    for (size_t k = i; k <= j; ++k) dirty[k].second->dirty_lo = dirty[k].second->dirty_hi = 0;
    i = j + 1;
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
    : file_(std::move(other.file_)),
      record_size_(other.record_size_),
      name_(std::move(other.name_)) {
  other.record_size_ = 0;
  other.name_.clear();
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (file_ && file_.use_count() == 1) file_->CloseHost();
    file_ = std::move(other.file_);
    record_size_ = other.record_size_;
    name_ = std::move(other.name_);
    other.record_size_ = 0;
    other.name_.clear();
  }
  return *this;
}

void RecordFile::Detach() {
  if (!file_) return;
  if (file_.use_count() == 1)
    file_->CloseHost();
  else
    file_->Flush();
  file_.reset();
}

Result RecordFile::Attach(std::string_view name, uint32_t record_size, bool create) {
  Detach();
  name_.assign(name);
  if (auto fault = TakeFault(create ? FileStep::kCreate : FileStep::kOpen)) return *fault;
  if (record_size == 0 || record_size > 65535) return kFailed;
  auto path = HostPath(name_);
  if (!path) return kFailed;
  file_ = create ? SharedFile::CreateEmpty(*path) : SharedFile::OpenExisting(*path);
  if (!file_) return kFailed;
  record_size_ = record_size;
  return kOk;
}

Result RecordFile::Open(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, false);
}

Result RecordFile::Create(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, true);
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
  // A short record is padded with zeros.
  static constexpr uint8_t kZeros[512] = {};
  if (!file_->WriteAt(offset, in)) return kWriteFailed;
  for (uint32_t at = static_cast<uint32_t>(in.size()); at < record_size_;) {
    const uint32_t n = std::min<uint32_t>(record_size_ - at, sizeof kZeros);
    if (!file_->WriteAt(offset + at, std::span<const uint8_t>(kZeros, n))) return kWriteFailed;
    at += n;
  }
  return kOk;
}

std::optional<uint32_t> RecordFile::SizeInRecords() const {
  if (!file_ || record_size_ == 0) return std::nullopt;
  uint64_t records = (file_->size() + record_size_ - 1) / record_size_;
  return static_cast<uint32_t>(std::min<uint64_t>(records, UINT32_MAX));
}

bool RecordFile::WholeRecords() const {
  return file_ && record_size_ != 0 && file_->size() % record_size_ == 0;
}

}  // namespace kv
