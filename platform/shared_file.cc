#include "platform/shared_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/durability.h"
#include "platform/fault.h"
#include "platform/redo_file.h"
#include "platform/regular_file.h"

namespace kv {
namespace {

using Key = std::pair<dev_t, ino_t>;

std::map<Key, std::weak_ptr<SharedFile>>& Registry() {
  // Never destroyed: the exit flush below may run after static destructors.
  static auto* registry = new std::map<Key, std::weak_ptr<SharedFile>>();
  return *registry;
}

void FlushAllAtExit() { SharedFile::FlushAll(); }

uint64_t g_dirty_clock = 0;

constexpr size_t kMaxIov = 64;

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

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

// Each system call is one host change of the fault seam.
bool PwritevAll(int fd, std::vector<iovec> iov, size_t total, uint64_t off) {
  size_t done = 0;
  size_t first = 0;
  while (done < total) {
    host_change::BeforeWrite(fd);
    ssize_t r = ::pwritev(fd, iov.data() + first, static_cast<int>(iov.size() - first),
                          static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (IsDiskFull(errno)) NoteDiskFull();
      return false;
    }
    if (r == 0) return false;
    host_change::AfterWrite(fd, off + done, static_cast<uint64_t>(r));
    done += static_cast<size_t>(r);
    Advance(iov, first, static_cast<size_t>(r));
  }
  return true;
}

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

// The room a file holds at its open: the blocks the host counts for it; for
// a file created over another, the blocks of the old bytes it keeps until
// its end is cut, and only those. The host's count of a file that is still
// being written out changes from moment to moment (its reservations for
// blocks not yet placed), so the room taken from it, and with it the calls
// that take more, would depend on that moment. (Blocks the old file held
// ahead past its end are taken again by a call that finds them there.)
uint64_t OldRoom(const struct stat& st, uint64_t old_bytes) {
  if (old_bytes == 0) return static_cast<uint64_t>(st.st_blocks) * 512;
  const uint64_t block = st.st_blksize > 0 ? static_cast<uint64_t>(st.st_blksize) : 4096;
  return (old_bytes + block - 1) / block * block;
}

}  // namespace

uint64_t SharedFile::NextDirtyOrder() { return ++g_dirty_clock; }

void SharedFile::FlushAll() {
  std::vector<std::shared_ptr<SharedFile>> dirty;
  for (auto& [key, weak] : Registry()) {
    if (auto file = weak.lock(); file && file->dirty_order_ != 0) dirty.push_back(file);
  }
  std::sort(dirty.begin(), dirty.end(),
            [](const auto& a, const auto& b) { return a->dirty_order_ < b->dirty_order_; });
  for (auto& file : dirty) file->Flush();
  // A file created over another one loses the old bytes past its end.
  for (auto& [key, weak] : Registry()) {
    if (auto file = weak.lock(); file && file->old_end_ != 0 && !file->failed_) file->CutOldTail();
  }
}

SharedFile::~SharedFile() {
  CloseHost();
  DropPages();
}

std::shared_ptr<SharedFile> SharedFile::Register(const std::string& path, int fd, bool writable,
                                                 bool truncated, bool over_old_bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const uint64_t old_bytes = over_old_bytes ? static_cast<uint64_t>(st.st_size) : 0;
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
        existing->old_end_ = old_bytes;
        existing->write_behind_ = false;
        existing->behind_from_ = existing->behind_to_ = 0;
        existing->room_ = old_bytes > 0 ? OldRoom(st, old_bytes) : 0;
        existing->dirty_order_ = 0;
        existing->hold_ = false;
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
  file->path_ = path;
  file->writable_ = writable;
  file->dev_ = st.st_dev;
  file->ino_ = st.st_ino;
  file->size_ = truncated ? 0 : static_cast<uint64_t>(st.st_size);
  file->host_size_ = file->size_;
  file->old_end_ = old_bytes;
  // Blocks the file holds (preallocated ones included) are its room.
  file->room_ = std::max(file->size_, OldRoom(st, old_bytes));
  registry[key] = file;
  return file;
}

std::shared_ptr<SharedFile> SharedFile::OpenExisting(const std::string& path, bool read_only) {
  bool writable = false;
  // A write that a power cut stopped half-way is finished first (not by a
  // reader that is to change nothing: kvcheck and kvexport leave it to the
  // next program).
  if (!read_only) ReplayRedoFile(path);
  const int fd = read_only ? OpenRegularFileReadOnly(path) : OpenRegularFile(path, writable);
  if (fd < 0) return nullptr;
  return Register(path, fd, writable, false);
}

namespace {

// A file made anew has nothing to finish: a redo file of the old one goes.
void DropRedoFile(const std::string& path) {
  if (::access(RedoPathOf(path).c_str(), F_OK) == 0) RemoveRedoFile(path);
}

}  // namespace

std::shared_ptr<SharedFile> SharedFile::CreateEmpty(const std::string& path) {
  DropRedoFile(path);
  host_change::BeforeCreate(path);
  int fd = CreateRegularFile(path);
  if (fd < 0) return nullptr;
  host_change::AfterCreate(fd);
  return Register(path, fd, true, true);
}

std::shared_ptr<SharedFile> SharedFile::CreateOver(const std::string& path) {
  DropRedoFile(path);
  host_change::BeforeCreate(path);
  bool writable = false;
  int fd = OpenRegularFile(path, writable);
  if (fd >= 0 && !writable) {
    ::close(fd);
    return nullptr;
  }
  if (fd < 0) fd = CreateRegularFile(path);
  if (fd < 0) return nullptr;
  host_change::AfterCreate(fd);
  return Register(path, fd, true, true, true);
}

bool SharedFile::ClearOldBytesBefore(uint64_t start) {
  static constexpr uint8_t kZeros[kPageSize] = {};
  const uint64_t end = std::min(start, old_end_);
  while (host_size_ < end) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(end - host_size_, kPageSize));
    std::vector<iovec> iov{{const_cast<uint8_t*>(kZeros), n}};
    if (!PwritevAll(fd_, iov, n, host_size_)) return false;
    host_size_ += n;
  }
  return true;
}

bool SharedFile::CutOldTail() {
  if (old_end_ == 0 || fd_ < 0) return true;
  if (old_end_ > host_size_) {
    host_change::BeforeTruncate(fd_);
    if (::ftruncate(fd_, static_cast<off_t>(host_size_)) != 0) {
      failed_ = true;
      return false;
    }
    host_change::AfterTruncate(fd_);
    unsynced_ = true;
  }
  old_end_ = 0;
  return true;
}

void SharedFile::DropPages() {
  for (auto& [index, page] : pages_) ReleasePageBuffer(std::move(page.data));
  pages_.clear();
  last_page_ = nullptr;
}

bool SharedFile::TakeRoom(uint64_t end) {
  if (end > size_ && host_change::DiskFullNow()) {
    NoteDiskFull();
    return false;
  }
  if (end <= room_) return true;
  if (!can_take_room_) {
    room_ = end + kRoomStep;
    return true;
  }
  const uint64_t want = (end + kRoomStep - 1) / kRoomStep * kRoomStep;
  for (;;) {
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(room_),
                    static_cast<off_t>(want - room_)) == 0) {
      room_ = want;
      return true;
    }
    if (errno == EINTR) continue;
    break;
  }
  if (IsDiskFull(errno)) {
    // Perhaps the exact room is still there.
    if (want > end && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(room_),
                                  static_cast<off_t>(end - room_)) == 0) {
      room_ = end;
      return true;
    }
    NoteDiskFull();
    return false;
  }
  // The file system takes no room ahead: a full disk shows at the flush.
  can_take_room_ = false;
  room_ = end + kRoomStep;
  return true;
}

bool SharedFile::MakeRoom(size_t count) {
  if (pages_.size() + count <= kMaxPages || hold_) return true;
  // Write everything back first, so that the dirty pages go out in file
  // order and in as few system calls as possible; then the least recently
  // used pages make the room: room for half the cache at least, so that a
  // file written from start to end goes out several pages a call instead of
  // one page each time a page is begun.
  if (!Flush()) return false;
  const size_t keep = std::min(kMaxPages / 2, kMaxPages - std::min(kMaxPages, count));
  while (!pages_.empty() && pages_.size() > keep) {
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

bool SharedFile::HoldsAlready(uint64_t offset, std::span<const uint8_t> in) const {
  if (offset + in.size() > host_size_) return false;
  for (size_t done = 0; done < in.size();) {
    const uint64_t at = offset + done;
    const auto it = pages_.find(at / kPageSize);
    if (it == pages_.end()) return false;
    const size_t in_page = static_cast<size_t>(at % kPageSize);
    const size_t take = std::min<size_t>(in.size() - done, kPageSize - in_page);
    if (in_page + take > it->second.valid ||
        std::memcmp(it->second.data.get() + in_page, in.data() + done, take) != 0) {
      return false;
    }
    done += take;
  }
  return true;
}

bool SharedFile::WriteAtPages(uint64_t offset, std::span<const uint8_t> in) {
  if (fd_ < 0 || !writable_) return false;
  if (in.empty()) return true;
  // A record written again as it stands (a map or a header that did not
  // change) needs no write: it would only add an ordered part to the flush.
  if (HoldsAlready(offset, in)) return true;
  if (!TakeRoom(offset + in.size())) return false;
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
    MarkDirty(*page, in_page, in_page + take);
    done += take;
  }
  size_ = std::max<uint64_t>(size_, offset + in.size());
  return true;
}

void SharedFile::PointsInto(const std::shared_ptr<SharedFile>& data) {
  if (data.get() == this) return;
  for (const auto& weak : points_into_) {
    if (weak.lock() == data) return;
  }
  points_into_.push_back(data);
}

bool SharedFile::Flush() {
  if (fd_ < 0) return false;
  // Held writes go out as one: first all of them into the redo file, made
  // durable, then into the file, which is made durable before the redo file
  // goes; between the two a power cut is mended by the next open.
  const bool redo = hold_ && dirty_order_ != 0 && !failed_;
  if (dirty_order_ != 0) {
    for (const auto& weak : points_into_) {
      auto data = weak.lock();
      if (data && data->Undurable() && !data->Sync()) failed_ = true;
    }
    if (failed_) return false;
  }
  if (redo) {
    RedoRanges ranges;
    for (const auto& [index, page] : pages_) {
      if (!page.dirty()) continue;
      ranges.emplace_back(
          index * kPageSize + page.dirty_lo,
          std::string(reinterpret_cast<const char*>(page.data.get()) + page.dirty_lo,
                      page.dirty_hi - page.dirty_lo));
    }
    if (!WriteRedoFile(path_, ranges)) {
      failed_ = true;
      return false;
    }
  }
  // With the redo file durable, the parts need no order among themselves.
  const bool barriers = !redo;
  dirty_order_ = 0;
  // The head of the file goes out last, on its own, also when it shares its
  // page with records after it: a write that a kill cuts short has reached
  // the file only up to some offset, and the head must not be ahead of the
  // records it counts.
  Page* head = nullptr;
  uint32_t head_lo = 0, head_hi = 0;
  if (auto first = pages_.find(0); first != pages_.end()) {
    Page& page = first->second;
    if (page.dirty() && page.dirty_lo < kHeadBytes && page.dirty_lo < host_size_) {
      head = &page;
      head_lo = page.dirty_lo;
      head_hi = std::min(page.dirty_hi, kHeadBytes);
      page.dirty_lo = head_hi;
      if (page.dirty_lo >= page.dirty_hi) page.dirty_lo = page.dirty_hi = 0;
    }
  }
  std::vector<std::pair<uint64_t, Page*>> appended, in_place;
  // A dirty range that starts within the host file and ends past it: its
  // part past the end goes with what extends the file, the rest after.
  Page* straddling = nullptr;
  uint64_t straddling_index = 0;
  uint32_t straddling_lo = 0, straddling_end = 0;
  for (auto& [index, page] : pages_) {
    if (!page.dirty()) continue;
    const uint64_t start = index * kPageSize;
    if (start + page.dirty_lo < host_size_ && start + page.dirty_hi > host_size_) {
      straddling = &page;
      straddling_index = index;
      straddling_lo = page.dirty_lo;
      straddling_end = static_cast<uint32_t>(host_size_ - start);
      page.dirty_lo = straddling_end;
    }
    const bool appends = start + page.dirty_lo >= host_size_;
    (appends ? appended : in_place).emplace_back(index, &page);
  }
  // What extends the file goes out before what is rewritten in place, so
  // that a record never reaches the file before a record it links to that
  // lies past the file's end (a chain growing at the end of the file); that
  // part in file order. What is rewritten in place goes out from the end of
  // the file towards its start: each database file keeps at its start the
  // header that counts and points at the records after it (the pending
  // entries, the last record in use, the free-record map), so a header never
  // reaches the file before the records it speaks of.
  WriteBack(appended, false);
  if (straddling != nullptr && !failed_) {
    straddling->dirty_lo = straddling_lo;
    straddling->dirty_hi = straddling_end;
    in_place.emplace_back(straddling_index, straddling);
  }
  // (Records that link to nothing among themselves need no order between
  // the two parts: only the head that counts them waits for both.)
  if (barriers && !counted_by_head_ && !appended.empty() && !in_place.empty() && !failed_ &&
      !SyncHost()) {
    failed_ = true;
  }
  WriteBack(in_place, true);
  if (barriers && head != nullptr && !failed_) {
    if ((!appended.empty() || !in_place.empty()) && !SyncHost()) failed_ = true;
  }
  if (head != nullptr && !failed_) {
    head->dirty_lo = head_lo;
    head->dirty_hi = head_hi;
    std::vector<std::pair<uint64_t, Page*>> last{{0, head}};
    WriteBack(last, true);
  }
  // (After a failed write the head stays as the file has it: it would
  // count records that did not reach the file.)
  if (redo && !failed_) {
    if (CutOldTail() && SyncHost() && RemoveRedoFile(path_)) {
      hold_ = false;
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

void SharedFile::WriteBack(std::vector<std::pair<uint64_t, Page*>>& dirty, bool from_end) {
  std::sort(dirty.begin(), dirty.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Neighbouring dirty ranges (one ends at its page's end, the next starts
  // at its page's start) go out in one call: runs of them, [first, last]
  // into `dirty`, in file order.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < dirty.size();) {
    size_t j = i;
    size_t pieces = 1;
    while (j + 1 < dirty.size() && dirty[j + 1].first == dirty[j].first + 1 &&
           dirty[j].second->dirty_hi == kPageSize && dirty[j + 1].second->dirty_lo == 0 &&
           pieces < kMaxIov) {
      ++j;
      ++pieces;
    }
    runs.emplace_back(i, j);
    i = j + 1;
  }
  if (from_end) std::reverse(runs.begin(), runs.end());
  std::vector<iovec> iov;
  for (const auto& [i, j] : runs) {
    const uint64_t start = dirty[i].first * kPageSize + dirty[i].second->dirty_lo;
    size_t total = 0;
    iov.clear();
    for (size_t k = i; k <= j; ++k) {
      Page* page = dirty[k].second;
      iov.push_back({page->data.get() + page->dirty_lo, page->dirty_hi - page->dirty_lo});
      total += page->dirty_hi - page->dirty_lo;
    }
    if (start + total > room_ && host_change::DiskFullNow()) {
      NoteDiskFull();
      failed_ = true;
    } else if ((start <= host_size_ || ClearOldBytesBefore(start)) &&
               PwritevAll(fd_, iov, total, start)) {
      unsynced_ = true;
      host_size_ = std::max<uint64_t>(host_size_, start + total);
      room_ = std::max(room_, host_size_);
      if (write_behind_) WroteBehind(start, start + total);
    } else {
      failed_ = true;
    }
    for (size_t k = i; k <= j; ++k) dirty[k].second->dirty_lo = dirty[k].second->dirty_hi = 0;
  }
}

void SharedFile::WroteBehind(uint64_t from, uint64_t to) {
  if (behind_to_ > behind_from_ && (to < behind_from_ || from > behind_to_)) {
    StartWriteOut();  // not next to what waits: that part goes first
  }
  if (behind_to_ <= behind_from_) {
    behind_from_ = from;
    behind_to_ = to;
  } else {
    behind_from_ = std::min(behind_from_, from);
    behind_to_ = std::max(behind_to_, to);
  }
  if (behind_to_ - behind_from_ >= kWriteBehindStep) StartWriteOut();
}

void SharedFile::StartWriteOut() {
  if (behind_to_ > behind_from_ && FsyncEnabled()) {
    // Only a hint to the host: when it fails, the sync does it all.
    ::sync_file_range(fd_, static_cast<off_t>(behind_from_),
                      static_cast<off_t>(behind_to_ - behind_from_), SYNC_FILE_RANGE_WRITE);
  }
  behind_from_ = behind_to_ = 0;
}

bool SharedFile::Sync() {
  if (!Flush() || !CutOldTail()) return false;
  // A flush through the redo file has just made the file durable: a second
  // fdatasync would find nothing to do but still cost the disk a flush.
  if (synced_once_ && !unsynced_) return true;
  return SyncHost();
}

bool SharedFile::SyncHost() {
  if (!host_change::BeforeFileSync(fd_) || !FsyncEnabled()) {
    unsynced_ = false;
    synced_once_ = true;
    return true;
  }
  while (::fdatasync(fd_) != 0) {
    if (errno == EINTR) continue;
    if (IsDiskFull(errno)) NoteDiskFull();
    failed_ = true;
    return false;
  }
  unsynced_ = false;
  synced_once_ = true;
  return true;
}

bool SharedFile::CloseHost() {
  bool ok = false;
  if (fd_ >= 0) {
    ok = Flush() && CutOldTail();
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

}  // namespace kv
