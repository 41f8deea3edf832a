// Host files shared by the handles of one process (internal to platform/).
//
// A SharedFile is one open host file with a window buffer. All RecordFile,
// TextReader and TextWriter handles on the same host file (same device and
// inode) within the process share one SharedFile, so they see each other's
// writes. Dirty bytes are written back when the window moves, on Flush(),
// when the last handle lets go, and at process exit.
#ifndef KV_PLATFORM_SHARED_FILE_H_
#define KV_PLATFORM_SHARED_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

class SharedFile {
 public:
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens an existing regular file (read-write, else read-only); nullptr on failure.
  static std::shared_ptr<SharedFile> OpenExisting(const std::string& path);
  // Creates or truncates; nullptr on failure.
  static std::shared_ptr<SharedFile> CreateEmpty(const std::string& path);

  uint64_t size() const { return size_; }
  bool writable() const { return writable_; }

  // Copies bytes [offset, offset+out.size()) that lie within the file into
  // out; returns the number copied (short at the end of the file), or -1 on
  // a host read error.
  int64_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // Writes at offset, extending the file; false on a host error.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> in);
  // Writes dirty bytes to the host file; false on a host error (the error
  // stays reported until the file is closed).
  bool Flush();
  // Flushes and closes the host file; false when either failed.
  bool CloseHost();

 private:
  SharedFile() = default;
  bool Load(uint64_t offset, size_t length);
  static std::shared_ptr<SharedFile> Register(int fd, bool writable, bool truncated);

  int fd_ = -1;
  bool writable_ = false;
  bool failed_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  uint64_t size_ = 0;
  std::vector<uint8_t> buf_;
  uint64_t buf_off_ = 0;
  size_t buf_valid_ = 0;  // bytes of buf_ that mirror the file (or were written)
  size_t dirty_lo_ = 0, dirty_hi_ = 0;
};

// Drops the shared state of a host file that has been unlinked or replaced,
// so a later file reusing its inode number does not share it.
void ForgetHostFile(const std::string& path);

}  // namespace kv

#endif  // KV_PLATFORM_SHARED_FILE_H_
