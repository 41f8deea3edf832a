/*
 * Builds a redo record in memory, writes and syncs it, then syncs its folder, because a new name
 * is durable only once the folder is. Replay checks the whole record before touching the target,
 * then puts each range back at its absolute offset, so repeating it gives the same bytes. Callers
 * write the redo file before changing the file in place and remove it only after that file is
 * synced.
 */
#include "platform/redo_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/durability.h"
#include "platform/fault.h"

namespace kv {
namespace {

constexpr std::string_view kMagic = "KVREDO01";
constexpr size_t kHeadSize = 24;

// Lowest byte first: the value 0x0102 in 4 bytes is appended as 02 01 00 00.
void PutLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that at + bytes lies within the input. The cast keeps bytes above 0x7F
// from being sign-extended into the value.
uint64_t GetLE(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  }
  return value;
}

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (!host_change::BeforeFolderSync(folder) || !FsyncEnabled()) return true;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool SyncFile(int fd) {
  if (!host_change::BeforeFileSync(fd) || !FsyncEnabled()) return true;
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// pwrite may take fewer bytes than asked, so the loop goes on at offset + done. A return of 0
// counts as failure, else the loop could spin forever.
bool WriteAt(int fd, std::string_view bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    host_change::BeforeWrite(fd);
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) NoteDiskFull();
      return false;
    }
    host_change::AfterWrite(fd, offset + done, static_cast<uint64_t>(n));
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool Remove(const std::string& redo) {
  host_change::BeforeDelete(redo);
  // A redo file already gone is the wanted state, so a removal can be repeated.
  return ::unlink(redo.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

// "data/X" gives "data/.X.redo"; without a slash the base starts at 0.
std::string RedoPathOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base) + "." + path.substr(base) + ".redo";
}

bool WriteRedoFile(const std::string& path, const RedoRanges& ranges) {
  std::string payload;
  for (const auto& [offset, bytes] : ranges) {
    PutLE(payload, offset, 8);
    PutLE(payload, bytes.size(), 4);
    payload += bytes;
  }
  std::string all(kMagic);
  PutLE(all, payload.size(), 8);
  PutLE(all, Fnv1a(payload), 8);
  all += payload;

  const std::string redo = RedoPathOf(path);
  if (host_change::DiskFullNow()) {
    NoteDiskFull();
    return false;
  }
  host_change::BeforeCreate(redo);
  const int fd = ::open(redo.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  host_change::AfterCreate(fd);
  const bool ok = WriteAt(fd, all, 0) && SyncFile(fd);
  ::close(fd);
  if (ok && SyncFolder(redo)) return true;
  // A whole redo file left here would be replayed at a later open, though the caller was told that
  // the write failed.
  Remove(redo);
  return false;
}

bool RemoveRedoFile(const std::string& path) {
  const std::string redo = RedoPathOf(path);
  return Remove(redo) && SyncFolder(redo);
}

bool ReplayRedoFile(const std::string& path) {
  const std::string redo = RedoPathOf(path);
  const int fd = ::open(redo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // none: the usual case
  std::string all;
  const bool read = ReadAll(fd, all);
  ::close(fd);
  if (!read) return false;
  // The size test comes first: GetLE does not check bounds, and all.size() - kHeadSize would wrap
  // for a shorter file.
  bool whole = all.size() >= kHeadSize && std::string_view(all).substr(0, 8) == kMagic &&
               GetLE(all, 8, 8) == all.size() - kHeadSize &&
               GetLE(all, 16, 8) == Fnv1a(std::string_view(all).substr(kHeadSize));
  if (whole) {
    const int target = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (target < 0) return false;
    bool ok = true;
    // One range of 5 bytes makes a file of 24 + 12 + 5 = 41 bytes: at goes from 24 to 36 to 41,
    // and the loop ends.
    for (size_t at = kHeadSize; ok && at < all.size();) {
      if (all.size() - at < 12) {
        ok = false;
        break;
      }
      const uint64_t offset = GetLE(all, at, 8);
      const uint64_t n = GetLE(all, at + 8, 4);
      at += 12;
      if (n > all.size() - at) {
        ok = false;
        break;
      }
      ok = WriteAt(target, std::string_view(all).substr(at, n), offset);
      at += n;
    }
    // The target must be durable before the redo file goes, or a power cut could lose both copies
    // of the bytes.
    ok = ok && SyncFile(target);
    ::close(target);
    if (!ok) return false;
  }
  return RemoveRedoFile(path);
}

}  // namespace kv
