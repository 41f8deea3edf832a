// Host files shared by the handles of one process (internal to platform/).
//
// A SharedFile is one open host file with a small page cache. All RecordFile,
// TextReader and TextWriter handles on the same host file (same device and
// inode) within the process share one SharedFile, so they see each other's
// writes.
//
// The cache holds up to kMaxPages pages of kPageSize bytes. A miss reads the
// page and, for sequential work, the next few uncached pages in the same
// system call; a page wholly past the end of the host file is made without
// reading. Written bytes stay in their page (with its dirty range) until the
// cache needs room, Flush(), Sync(), the last handle letting go, or process
// exit; the dirty ranges are then written, first those that extend the file
// and then those within it, each part in file order, neighbouring ones in
// one system call. So alternating work on a few places of a file (a header
// record and the end of a chain, say) costs no system call at all. A full
// cache writes back all it holds and lets go of its least recently used half,
// so a file written from start to end goes out several pages a call. At process
// exit the files still holding written bytes are flushed in the order in
// which the program first wrote to them since their last flush.
//
// Room on the disk is taken when a write first needs it, not when the bytes
// are flushed: a write past the room the file has asks the host for the next
// kRoomStep bytes at once (fallocate, keeping the file's size). So a full disk
// fails the write that the program made, and a later flush of what was
// accepted does not run out of room. (On a file system without fallocate the
// room is not taken ahead and a full disk shows at the flush.)
#ifndef KV_PLATFORM_SHARED_FILE_H_
#define KV_PLATFORM_SHARED_FILE_H_

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fault.h"

namespace kv {

class SharedFile {
 public:
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens an existing regular file (read-write, else read-only; read-only
  // alone when `read_only`); nullptr on failure.
  static std::shared_ptr<SharedFile> OpenExisting(const std::string& path, bool read_only = false);
  // Creates or truncates; nullptr on failure.
  static std::shared_ptr<SharedFile> CreateEmpty(const std::string& path);
  // Creates the file empty over an existing one, keeping its disk blocks;
  // as CreateEmpty when there is none. nullptr on failure.
  static std::shared_ptr<SharedFile> CreateOver(const std::string& path);

  uint64_t size() const { return size_; }
  bool writable() const { return writable_; }

  // Copies bytes [offset, offset+out.size()) that lie within the file into
  // out; returns the number copied (short at the end of the file), or -1 on
  // a host read error.
  int64_t ReadAt(uint64_t offset, std::span<uint8_t> out) {
    // Most reads lie within the page used last.
    if (last_page_ != nullptr && fd_ >= 0 && offset >= last_index_ * kPageSize &&
        offset + out.size() <= size_) {
      const uint64_t in_page = offset - last_index_ * kPageSize;
      if (in_page + out.size() <= last_page_->valid) {
        std::memcpy(out.data(), last_page_->data.get() + in_page, out.size());
        last_page_->last_use = ++use_clock_;
        return static_cast<int64_t>(out.size());
      }
    }
    return ReadAtPages(offset, out);
  }
  // Writes at offset, extending the file; false on a host error or when the
  // disk has no room for it (then DiskWasFull() tells so).
  bool WriteAt(uint64_t offset, std::span<const uint8_t> in) {
    // Most writes lie within the page used last, next to what it holds.
    if (last_page_ != nullptr && fd_ >= 0 && writable_ && offset >= last_index_ * kPageSize &&
        (offset + in.size() <= size_ ||
         (offset + in.size() <= room_ && !host_change::g_disk_full_armed))) {
      const uint64_t in_page = offset - last_index_ * kPageSize;
      Page& page = *last_page_;
      if (in_page + in.size() <= kPageSize && in_page <= page.valid && !in.empty()) {
        const uint32_t lo = static_cast<uint32_t>(in_page);
        const uint32_t hi = static_cast<uint32_t>(in_page + in.size());
        if (offset + in.size() <= host_size_ && hi <= page.valid &&
            std::memcmp(page.data.get() + lo, in.data(), in.size()) == 0) {
          return true;  // as it stands: see WriteAtPages
        }
        std::memcpy(page.data.get() + lo, in.data(), in.size());
        page.valid = std::max(page.valid, hi);
        MarkDirty(page, lo, hi);
        page.last_use = ++use_clock_;
        size_ = std::max<uint64_t>(size_, offset + in.size());
        return true;
      }
    }
    return WriteAtPages(offset, in);
  }
  // Writes dirty bytes to the host file; false on a host error (the error
  // stays reported until the file is closed). The files this one points into
  // are made durable first. Within the file, what extends it, then what is
  // rewritten in place, then the head (kHeadBytes, which counts and points
  // at the records after it) go out in turn, with the file made durable
  // between two of them that both hold bytes to write (a file counted by its
  // head: only before the head): so that no power cut keeps a record that
  // points at bytes it does not keep.
  bool Flush();
  // True when written bytes wait in the buffer or on the host's way to the disk.
  bool Undurable() const { return dirty_order_ != 0 || unsynced_; }
  // Flushes and makes the file's bytes durable (fsync, unless turned off by
  // the environment); false on a host error.
  bool Sync();
  // Flushes and closes the host file; false when either failed.
  bool CloseHost();
  // Starts the host's write-out of every part of the file as it is flushed.
  void WriteBehind() { write_behind_ = true; }
  // Until the next flush, written bytes stay in the buffer, however many;
  // that flush writes them all as one: see RecordFile::HoldWrites.
  void HoldWrites() { hold_ = true; }
  // This file's records point at records of `data`: before any of this
  // file's bytes reach the host, what `data` holds written is made durable.
  void PointsInto(const std::shared_ptr<SharedFile>& data);
  // No record of this file points at another record of it; only its head
  // counts them: see RecordFile::CountedByHead.
  void CountedByHead() { counted_by_head_ = true; }

  // Flushes every open file that holds written bytes, in the order the
  // program first wrote to them since their last flush.
  static void FlushAll();

 private:
  static constexpr uint32_t kPageSize = 16 * 1024;
  // The head of a file: the database files keep there the header records
  // that count and point at the records after them.
  static constexpr uint32_t kHeadBytes = 512;
  static constexpr size_t kMaxPages = 8;   // 128 KiB per open file
  static constexpr size_t kReadAhead = 4;  // pages read by one miss at most
  static constexpr uint64_t kRoomStep = 64 * 1024;
  // Bytes of a write-behind file whose write-out is started at once: each
  // start costs the host a request to the disk.
  static constexpr uint64_t kWriteBehindStep = 256 * 1024;

  struct Page {
    std::unique_ptr<uint8_t[]> data;      // kPageSize bytes
    uint32_t dirty_lo = 0, dirty_hi = 0;  // written bytes not yet on the host
    uint32_t valid = 0;  // bytes [0, valid) hold the file; the rest is zero when asked for
    uint64_t last_use = 0;
    bool dirty() const { return dirty_hi > dirty_lo; }
  };

  SharedFile() = default;
  // Widens the page's dirty range by [lo, hi); notes the file's place in
  // the exit order when it is its first dirty range since the last flush.
  void MarkDirty(Page& page, uint32_t lo, uint32_t hi) {
    if (!page.dirty()) {
      page.dirty_lo = lo;
      page.dirty_hi = hi;
    } else {
      page.dirty_lo = std::min(page.dirty_lo, lo);
      page.dirty_hi = std::max(page.dirty_hi, hi);
    }
    if (dirty_order_ == 0) dirty_order_ = NextDirtyOrder();
  }
  static uint64_t NextDirtyOrder();
  int64_t ReadAtPages(uint64_t offset, std::span<uint8_t> out);
  bool WriteAtPages(uint64_t offset, std::span<const uint8_t> in);
  // True when bytes [offset, offset + in.size()) lie within the host file,
  // in pages held, and equal `in`.
  bool HoldsAlready(uint64_t offset, std::span<const uint8_t> in) const;
  // Writes the dirty ranges of these pages: in file order, or from the end
  // of the file towards its start (`from_end`).
  void WriteBack(std::vector<std::pair<uint64_t, Page*>>& dirty, bool from_end);
  // Takes room on the disk for the file up to `end`; false when there is none.
  bool TakeRoom(uint64_t end);
  // The page with this index, read from the host if need be; nullptr on a
  // host error.
  Page* GetPage(uint64_t index);
  // Makes room for `count` more pages, writing back what must go.
  bool MakeRoom(size_t count);
  // Drops every page without writing it back.
  void DropPages();
  // Writes zeros over the old bytes of a file created over another one that
  // lie between what was written and `start`, where a write is to go.
  bool ClearOldBytesBefore(uint64_t start);
  // Cuts off the old bytes past the written ones; false on a host error.
  bool CutOldTail();
  // Notes bytes [from, to) written to a write-behind file, and starts their
  // write-out once kWriteBehindStep bytes wait.
  void WroteBehind(uint64_t from, uint64_t to);
  void StartWriteOut();
  // `over_old_bytes`: created over an old file whose bytes the host file
  // still holds (CreateOver).
  static std::shared_ptr<SharedFile> Register(const std::string& path, int fd, bool writable,
                                              bool truncated, bool over_old_bytes = false);

  // Makes what was written to the host durable (fdatasync, unless turned
  // off by the environment); false on a host error.
  bool SyncHost();

  int fd_ = -1;
  bool writable_ = false;
  bool failed_ = false;
  bool unsynced_ = false;  // bytes written to the host since its last fdatasync
  // This handle has made the host file durable at least once: from then on
  // `unsynced_` tells all that a sync would add. (Before, the file may hold
  // bytes that an earlier handle or program wrote and did not sync.)
  bool synced_once_ = false;
  bool hold_ = false;             // HoldWrites: the next flush goes through a redo file
  bool counted_by_head_ = false;  // CountedByHead: no barrier before what is rewritten in place
  std::string path_;              // the host path the file was opened by
  std::vector<std::weak_ptr<SharedFile>> points_into_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  uint64_t size_ = 0;       // logical size, written bytes included
  uint64_t host_size_ = 0;  // bytes the host file holds
  // Length of the host file when old bytes of a file created over another
  // one lie past host_size_ (they count as not there); else 0.
  uint64_t old_end_ = 0;
  bool write_behind_ = false;
  uint64_t behind_from_ = 0, behind_to_ = 0;  // written, write-out not started yet
  uint64_t room_ = 0;                         // bytes the disk has room for in this file
  bool can_take_room_ = true;
  uint64_t dirty_order_ = 0;  // 0 = nothing written since the last flush
  std::unordered_map<uint64_t, Page> pages_;
  uint64_t use_clock_ = 0;
  uint64_t last_index_ = 0;  // the page used last, checked first
  Page* last_page_ = nullptr;
};

// Drops the shared state of a host file that has been unlinked or replaced,
// so a later file reusing its inode number does not share it.
void ForgetHostFile(const std::string& path);

}  // namespace kv

#endif  // KV_PLATFORM_SHARED_FILE_H_
