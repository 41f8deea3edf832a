#include "platform/fault.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace kv {

namespace fault_internal {

std::array<uint32_t, kKinds> g_counts{};
bool g_any_armed = false;

namespace {

struct Armed {
  bool active = false;
  uint32_t at = 0;  // absolute step number that fails (1-based)
  Result code = kOk;
  bool persistent = false;
};

std::array<Armed, kKinds> g_armed{};

void UpdateAnyArmed() {
  g_any_armed = false;
  for (const Armed& a : g_armed) g_any_armed = g_any_armed || a.active;
}

}  // namespace

std::optional<Result> ArmedCode(size_t kind, uint32_t n) {
  Armed& a = g_armed[kind];
  if (!a.active) return std::nullopt;
  if (n == a.at || (a.persistent && n > a.at)) {
    Result code = a.code;
    if (!a.persistent) {
      a.active = false;
      UpdateAnyArmed();
    }
    return code;
  }
  return std::nullopt;
}

}  // namespace fault_internal

using namespace fault_internal;

namespace {

// --- crash and power cut ----------------------------------------------------

uint32_t g_changes = 0;    // host changes since the last clear
uint32_t g_crash_at = 0;   // absolute number of the change that is not made; 0 = none
bool g_power_cut = false;  // the armed crash is a power cut: keep the journal
bool g_partial = false;    // the power cut keeps a sampled part of what was not synced
uint64_t g_seed = 0;       // the sample's seed

uint32_t g_disk_full_at = 0;     // absolute write step from which the disk is full
int g_lock_failure = 0;          // errno of the failing folder locks; 0 = locks work
uint32_t g_locks = 0;            // folder locks since the last clear
uint32_t g_lock_failure_at = 0;  // absolute number of the first failing lock

using Key = std::pair<dev_t, ino_t>;

// A change of a file's bytes since its last fsync: bytes written at an
// offset, or (truncate) the file cut to `offset`.
struct FileChange {
  bool truncate = false;
  uint64_t offset = 0;
  std::string bytes;
};

// A file written since its last fsync: its bytes as they were then, and a
// handle that reaches it wherever it is renamed to; for a partial power cut
// also what was done to it since, in order, and its size after each change.
struct Image {
  int fd = -1;
  uint32_t order = 0;  // files numbered as first written: the draws' order
  std::string bytes;
  std::vector<FileChange> changes;
  std::vector<uint64_t> sizes;
};

// A change of a folder since the folder's last fsync.
struct FolderChange {
  enum What { kCreated, kRenamed, kDeleted } what;
  std::string folder;
  std::string path;  // the name created or deleted; the source of a rename
  std::string to;    // the target of a rename
  bool had_target = false;
  std::string bytes;  // a deleted file's or a replaced target's durable bytes
};

std::map<Key, Image>& Images() {
  static auto* images = new std::map<Key, Image>();
  return *images;
}
std::vector<FolderChange>& FolderChanges() {
  static auto* changes = new std::vector<FolderChange>();
  return *changes;
}

std::string NormalFolder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string out(real);
  std::free(real);
  return out;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return NormalFolder(".");
  return NormalFolder(slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[16384];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void WriteFileAt(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, bytes);
  ::close(fd);
}

void SaveImage(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  Key key{st.st_dev, st.st_ino};
  auto& images = Images();
  if (images.count(key) != 0) return;
  Image image;
  image.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  static uint32_t next_order = 0;
  image.order = next_order++;
  image.bytes = ReadAll(fd);
  images.emplace(key, std::move(image));
}

Image* ImageOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return nullptr;
  auto it = Images().find(Key{st.st_dev, st.st_ino});
  return it == Images().end() ? nullptr : &it->second;
}

uint64_t SizeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Notes a change of the file's bytes for a partial power cut.
void NoteFileChange(int fd, FileChange change) {
  Image* image = ImageOf(fd);
  if (image == nullptr) return;
  image->changes.push_back(std::move(change));
  image->sizes.push_back(SizeOf(fd));
}

// The bytes a partial power cut leaves of a file: each page (kCutPage bytes)
// holds what its last fsync left or what any one of the writes since left
// in it (each page on its own); one page, the one being written at the cut,
// holds sector by sector (kCutSector bytes) either that or the page before
// that write; the size is the size at the last fsync or after any change
// since. `random` draws the choices.
constexpr uint64_t kCutPage = 4096;
constexpr uint64_t kCutSector = 512;

std::string PartialBytes(const Image& image, std::mt19937_64& random) {
  uint64_t longest = image.bytes.size();
  for (uint64_t size : image.sizes) longest = std::max(longest, size);
  for (const FileChange& c : image.changes) {
    longest = std::max<uint64_t>(longest, c.offset + c.bytes.size());
  }
  const uint64_t pages = (longest + kCutPage - 1) / kCutPage;
  // How many changes touch each page.
  std::vector<uint32_t> touches(pages, 0);
  auto touched = [&](const FileChange& c, auto&& each) {
    const uint64_t from = c.offset / kCutPage;
    const uint64_t to = c.truncate ? pages : (c.offset + c.bytes.size() + kCutPage - 1) / kCutPage;
    for (uint64_t p = from; p < to && p < pages; ++p) each(p);
  };
  for (const FileChange& c : image.changes) touched(c, [&](uint64_t p) { ++touches[p]; });
  // The version each page keeps (0: as the last fsync left it).
  std::vector<uint32_t> keep(pages, 0);
  std::vector<uint64_t> written;
  for (uint64_t p = 0; p < pages; ++p) {
    if (touches[p] == 0) continue;
    keep[p] = static_cast<uint32_t>(random() % (touches[p] + 1));
    written.push_back(p);
  }
  uint64_t torn = pages;
  if (!written.empty()) {
    torn = written[random() % written.size()];
    if (keep[torn] == 0) keep[torn] = 1 + static_cast<uint32_t>(random() % touches[torn]);
  }
  std::string now = image.bytes;
  now.resize(pages * kCutPage, '\0');
  std::string out = now;
  std::string before_torn;
  std::vector<uint32_t> seen(pages, 0);
  for (const FileChange& c : image.changes) {
    touched(c, [&](uint64_t p) {
      if (p == torn && seen[p] + 1 == keep[p]) before_torn = now.substr(p * kCutPage, kCutPage);
    });
    if (c.truncate) {
      if (c.offset < now.size()) std::fill(now.begin() + c.offset, now.end(), '\0');
    } else {
      now.replace(c.offset, c.bytes.size(), c.bytes);
    }
    touched(c, [&](uint64_t p) {
      if (++seen[p] != keep[p]) return;
      out.replace(p * kCutPage, kCutPage, now, p * kCutPage, kCutPage);
      if (p != torn) return;
      for (uint64_t s = 0; s < kCutPage / kCutSector; ++s) {
        if (random() % 2 == 0)
          out.replace(p * kCutPage + s * kCutSector, kCutSector, before_torn, s * kCutSector,
                      kCutSector);
      }
    });
  }
  std::vector<uint64_t> sizes = image.sizes;
  sizes.push_back(image.bytes.size());
  out.resize(sizes[random() % sizes.size()], '\0');
  return out;
}

// The bytes of the file at `path` as its last fsync left them.
std::string DurableBytes(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  auto it = Images().find(Key{st.st_dev, st.st_ino});
  if (it != Images().end()) return it->second.bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes = ReadAll(fd);
  ::close(fd);
  return bytes;
}

void DropJournal() {
  for (auto& [key, image] : Images()) {
    if (image.fd >= 0) ::close(image.fd);
  }
  Images().clear();
  FolderChanges().clear();
}

[[noreturn]] void Crash() {
  if (g_power_cut) {
    std::mt19937_64 random(g_seed);
    // In the order the files were first written, so that a seed gives the
    // same disk whatever inode numbers the files have.
    std::vector<Image*> images;
    for (auto& [key, image] : Images()) images.push_back(&image);
    std::sort(images.begin(), images.end(),
              [](const Image* a, const Image* b) { return a->order < b->order; });
    for (Image* image : images) {
      if (image->fd < 0) continue;
      const std::string bytes = g_partial ? PartialBytes(*image, random) : image->bytes;
      if (::ftruncate(image->fd, 0) == 0) WriteAll(image->fd, bytes);
    }
    auto& changes = FolderChanges();
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      // A partial power cut keeps each folder change, whole, or not.
      if (g_partial && random() % 2 == 0) continue;
      switch (it->what) {
        case FolderChange::kCreated:
          ::unlink(it->path.c_str());
          break;
        case FolderChange::kRenamed:
          ::rename(it->to.c_str(), it->path.c_str());
          if (it->had_target) WriteFileAt(it->to, it->bytes);
          break;
        case FolderChange::kDeleted: {
          struct stat st;
          if (::stat(it->path.c_str(), &st) != 0) WriteFileAt(it->path, it->bytes);
          break;
        }
      }
    }
  }
  ::_exit(kCrashExitStatus);
}

bool g_log_on = false;

std::vector<std::string>& Log() {
  static auto* log = new std::vector<std::string>();
  return *log;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NameOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? BaseName(std::string(target, static_cast<size_t>(n))) : "?";
}

void Note(const char* kind, const std::string& name) {
  if (g_log_on) Log().push_back(std::string(kind) + " " + name);
}

void Step() {
  ++g_changes;
  if (g_crash_at != 0 && g_changes == g_crash_at) Crash();
}

bool Journaling() { return g_crash_at != 0 && g_power_cut; }

}  // namespace

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent) {
  size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return;
  Armed& a = g_armed[k];
  a.active = true;
  a.at = g_counts[k] + (nth == 0 ? 1 : nth);
  a.code = code;
  a.persistent = persistent;
  g_any_armed = true;
}

void LogHostChanges(bool on) { g_log_on = on; }
const std::vector<std::string>& HostChangeLog() { return Log(); }

void ClearFaults() {
  Log().clear();
  g_counts.fill(0);
  g_armed.fill(Armed{});
  g_any_armed = false;
  g_changes = 0;
  g_crash_at = 0;
  g_power_cut = false;
  g_partial = false;
  host_change::g_disk_full_armed = false;
  g_lock_failure = 0;
  g_locks = 0;
  DropJournal();
}

uint32_t StepCount(FileStep step) {
  size_t k = static_cast<size_t>(step);
  return k < kKinds ? g_counts[k] : 0;
}

void ArmCrash(CrashKind kind, uint32_t nth, uint64_t seed) {
  if (!Journaling()) DropJournal();
  g_crash_at = g_changes + (nth == 0 ? 1 : nth);
  g_power_cut = kind != CrashKind::kKill;
  g_partial = kind == CrashKind::kPartialPowerCut;
  g_seed = seed;
}

uint32_t HostChangeCount() { return g_changes; }

void ArmDiskFull(uint32_t nth_write) {
  host_change::g_disk_full_armed = true;
  g_disk_full_at =
      g_counts[static_cast<size_t>(FileStep::kWrite)] + (nth_write == 0 ? 1 : nth_write);
}

void EndDiskFull() { host_change::g_disk_full_armed = false; }

void ArmLockFailure(int error, uint32_t nth) {
  g_lock_failure = error;
  g_lock_failure_at = g_locks + (nth == 0 ? 1 : nth);
}

namespace host_change {

bool g_disk_full_armed = false;

void BeforeWrite(int fd) {
  if (g_log_on) Note("write", NameOf(fd));
  Step();
  if (Journaling()) SaveImage(fd);
}

void AfterWrite(int fd, uint64_t offset, uint64_t length) {
  if (!Journaling() || !g_partial) return;
  FileChange change;
  change.offset = offset;
  change.bytes.resize(length);
  const ssize_t n = ::pread(fd, change.bytes.data(), length, static_cast<off_t>(offset));
  change.bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  NoteFileChange(fd, std::move(change));
}

void BeforeCreate(const std::string& path) {
  Note("create", BaseName(path));
  Step();
  if (!Journaling()) return;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    SaveImage(fd);  // a truncation: the old bytes come back
    ::close(fd);
  } else {
    FolderChanges().push_back({FolderChange::kCreated, FolderOf(path), path, {}, false, {}});
  }
}

void AfterCreate(int fd) {
  if (!Journaling()) return;
  SaveImage(fd);
  if (g_partial && SizeOf(fd) == 0) NoteFileChange(fd, FileChange{true, 0, {}});
}

void BeforeTruncate(int fd) {
  if (g_log_on) Note("truncate", NameOf(fd));
  Step();
  if (Journaling()) SaveImage(fd);
}

void AfterTruncate(int fd) {
  if (Journaling() && g_partial) NoteFileChange(fd, FileChange{true, SizeOf(fd), {}});
}

void BeforeRename(const std::string& from, const std::string& to) {
  Note("rename", BaseName(from) + " " + BaseName(to));
  Step();
  if (!Journaling()) return;
  struct stat st;
  const bool had = ::stat(to.c_str(), &st) == 0;
  FolderChanges().push_back(
      {FolderChange::kRenamed, FolderOf(from), from, to, had, had ? DurableBytes(to) : ""});
}

void BeforeDelete(const std::string& path) {
  Note("delete", BaseName(path));
  Step();
  if (!Journaling()) return;
  FolderChanges().push_back(
      {FolderChange::kDeleted, FolderOf(path), path, {}, false, DurableBytes(path)});
}

bool BeforeFileSync(int fd) {
  if (g_log_on) Note("fsync", NameOf(fd));
  Step();
  if (Journaling()) {
    struct stat st;
    if (::fstat(fd, &st) == 0) {
      auto it = Images().find(Key{st.st_dev, st.st_ino});
      if (it != Images().end()) {
        if (it->second.fd >= 0) ::close(it->second.fd);
        Images().erase(it);
      }
    }
  }
  return g_crash_at == 0;
}

bool BeforeFolderSync(const std::string& folder) {
  Note("dirsync", BaseName(folder));
  Step();
  if (Journaling()) {
    const std::string normal = NormalFolder(folder);
    auto& changes = FolderChanges();
    std::erase_if(changes, [&](const FolderChange& c) { return c.folder == normal; });
  }
  return g_crash_at == 0;
}

int LockFailure() {
  ++g_locks;
  return g_locks >= g_lock_failure_at ? g_lock_failure : 0;
}

bool DiskFullNow() {
  return g_disk_full_armed && g_counts[static_cast<size_t>(FileStep::kWrite)] >= g_disk_full_at;
}

}  // namespace host_change

}  // namespace kv
