#include "platform/fault.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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

uint32_t g_disk_full_at = 0;     // absolute write step from which the disk is full
int g_lock_failure = 0;          // errno of the failing folder locks; 0 = locks work
uint32_t g_locks = 0;            // folder locks since the last clear
uint32_t g_lock_failure_at = 0;  // absolute number of the first failing lock

using Key = std::pair<dev_t, ino_t>;

// A file written since its last fsync: its bytes as they were then, and a
// handle that reaches it wherever it is renamed to.
struct Image {
  int fd = -1;
  std::string bytes;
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
  image.bytes = ReadAll(fd);
  images.emplace(key, std::move(image));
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
    for (auto& [key, image] : Images()) {
      if (image.fd < 0) continue;
      if (::ftruncate(image.fd, 0) == 0) WriteAll(image.fd, image.bytes);
    }
    auto& changes = FolderChanges();
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      switch (it->what) {
        case FolderChange::kCreated:
          ::unlink(it->path.c_str());
          break;
        case FolderChange::kRenamed:
          ::rename(it->to.c_str(), it->path.c_str());
          if (it->had_target) WriteFileAt(it->to, it->bytes);
          break;
        case FolderChange::kDeleted:
          WriteFileAt(it->path, it->bytes);
          break;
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
  host_change::g_disk_full_armed = false;
  g_lock_failure = 0;
  g_locks = 0;
  DropJournal();
}

uint32_t StepCount(FileStep step) {
  size_t k = static_cast<size_t>(step);
  return k < kKinds ? g_counts[k] : 0;
}

void ArmCrash(CrashKind kind, uint32_t nth) {
  if (!Journaling()) DropJournal();
  g_crash_at = g_changes + (nth == 0 ? 1 : nth);
  g_power_cut = kind == CrashKind::kPowerCut;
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
  if (Journaling()) SaveImage(fd);
}

void BeforeTruncate(int fd) {
  if (g_log_on) Note("truncate", NameOf(fd));
  Step();
  if (Journaling()) SaveImage(fd);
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
