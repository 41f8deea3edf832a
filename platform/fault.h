// Fault seam: lets a test make the n-th host file step of a kind fail, end the
// process at the n-th change of a host file, or run the disk full.
//
// Every host file step counts itself in its kind. A test arms a fault with
// ArmFault(kind, n, code): the n-th step of that kind from now on (1 = the next
// one) does nothing and returns `code`. `persistent` makes every step from the
// n-th on fail. ClearFaults() disarms everything and resets the counters.
// StepCount(kind) tells how many steps of a kind ran since the last clear, so a
// test can first count a session's steps and then loop n over all of them.
//
// Host changes are the system calls that change what the disk holds: a create
// (or truncation, also of an open file), a write of buffered bytes, a rename,
// a delete and an fsync of a file or a folder. They are counted apart (HostChangeCount). ArmCrash
// ends the process just before the n-th of them from now on:
//   kKill      the process ends at once (_exit with kCrashExitStatus); bytes
//              still in the buffers never reach the files, as with SIGKILL.
//   kPowerCut  as kKill, and in addition every write since a file's last
//              fsync and every create, rename and delete since its folder's
//              last fsync is undone first, as a power cut may leave the disk.
//              The undo journal this needs is kept only while a power cut is
//              armed.
//   kPartialPowerCut
//              as kPowerCut, but of what was not synced a sample persists,
//              as a disk may keep it: each 4096-byte page written since a
//              file's last fsync holds what that fsync left or what any one
//              of the writes since left there, each page on its own; one of
//              them, the page being written at the cut, holds each 512-byte
//              sector from that write or from the page before it; a file's
//              size is its size at its last fsync or after any change since;
//              each folder change since the folder's last fsync persists,
//              whole, or not. The choices are drawn from `seed`, so a
//              sample can be made again.
// While a crash is armed the fsync system calls themselves are left out (the
// journal stands in for what they make durable), so loops over every step stay
// fast.
//
// ArmDiskFull(n): from the n-th record or text write from now on, every write
// that needs room the file does not have yet fails as on a full disk (the
// bytes already in a file can still be rewritten). ClearFaults() or
// EndDiskFull() makes room again.
#ifndef KV_PLATFORM_FAULT_H_
#define KV_PLATFORM_FAULT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kv {

enum class FileStep { kOpen, kCreate, kRead, kWrite, kClose, kDelete, kRename, kCount_ };

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent = false);
void ClearFaults();
uint32_t StepCount(FileStep step);

enum class CrashKind { kKill, kPowerCut, kPartialPowerCut };
inline constexpr int kCrashExitStatus = 86;

void ArmCrash(CrashKind kind, uint32_t nth, uint64_t seed = 0);
uint32_t HostChangeCount();
// While on, each host change is noted as "<kind> <file name>" (kinds:
// create, truncate, write, rename, delete, fsync, dirsync), so that a test can
// find the change it wants to crash at. ClearFaults() empties the log (and
// keeps it on).
void LogHostChanges(bool on);
const std::vector<std::string>& HostChangeLog();

void ArmDiskFull(uint32_t nth_write);
void EndDiskFull();

// ArmLockFailure(error, n): from the n-th folder lock of
// platform/session_lock.h from now on (1 = the next one), every lock fails
// with the errno value `error`, as on a file system without locks (ENOLCK)
// or with the lock held elsewhere (EWOULDBLOCK). ClearFaults() ends it.
void ArmLockFailure(int error, uint32_t nth = 1);

namespace fault_internal {
inline constexpr size_t kKinds = static_cast<size_t>(FileStep::kCount_);
extern std::array<uint32_t, kKinds> g_counts;
extern bool g_any_armed;
std::optional<Result> ArmedCode(size_t kind, uint32_t n);
}  // namespace fault_internal

// Called by the host layer at the start of each step: counts it and returns
// the armed code when this step is to fail. Inline, since it stands in front
// of every record read and write.
inline std::optional<Result> TakeFault(FileStep step) {
  using namespace fault_internal;
  const size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return std::nullopt;
  const uint32_t n = ++g_counts[k];
  if (!g_any_armed) return std::nullopt;
  return ArmedCode(k, n);
}

// Hooks of the host layer in front of each host change (internal to
// platform/). Each counts the change and ends the process when it is the one
// a crash is armed for; while a power cut is armed they note what the undo
// needs.
namespace host_change {
// Before bytes are written to the open host file `fd`; AfterWrite once
// [offset, offset + length) of it was written.
void BeforeWrite(int fd);
void AfterWrite(int fd, uint64_t offset, uint64_t length);
// Before `path` is created or truncated; AfterCreate with the new file.
void BeforeCreate(const std::string& path);
void AfterCreate(int fd);
// Before the open host file `fd` is cut shorter; AfterTruncate once it was.
void BeforeTruncate(int fd);
void AfterTruncate(int fd);
void BeforeRename(const std::string& from, const std::string& to);
void BeforeDelete(const std::string& path);
// Before an fsync of a file: true when the system call is to be made.
bool BeforeFileSync(int fd);
// Before an fsync of a folder: true when the system call is to be made.
bool BeforeFolderSync(const std::string& folder);
// True when the disk is to be full for a write that needs new room.
bool DiskFullNow();
// Before a folder lock: the errno value it is to fail with, 0 for none.
int LockFailure();
// True while a full disk is armed (checked by the fast write path).
extern bool g_disk_full_armed;
}  // namespace host_change

}  // namespace kv

#endif  // KV_PLATFORM_FAULT_H_
