/*
 * Fsyncs the folder that holds a system file, and keeps one process-wide flag that lets the report
 * of a failed write tell a full disk from other errors.
 */
#include "platform/durability.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fault.h"
#include "platform/host_path.h"

namespace kv {
namespace {
bool g_disk_full = false;
}  // namespace

bool FsyncEnabled() {
  static const bool enabled = [] {
    const char* v = std::getenv("KV_NOFSYNC");
    // Only the exact value "1" turns fsyncs off.
    return v == nullptr || std::strcmp(v, "1") != 0;
  }();
  return enabled;
}

Result SyncFolderOf(std::string_view name) {
  auto parsed = ParseSystemName(name);
  if (!parsed) return kWriteFailed;
  auto folder = DriveFolder(parsed->drive);
  if (!folder) return kWriteFailed;
  // The hook stands first so that the step counts even with fsyncs off; while a crash is armed it
  // returns false and the real fsync is skipped.
  if (!host_change::BeforeFolderSync(*folder) || !FsyncEnabled()) return kOk;
  int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kWriteFailed;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok ? kOk : kWriteFailed;
}

void NoteDiskFull() { g_disk_full = true; }
void ForgetDiskFull() { g_disk_full = false; }

bool TakeDiskFull() {
  const bool was = g_disk_full;
  g_disk_full = false;
  return was;
}

}  // namespace kv
