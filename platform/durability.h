// Making changes durable, and telling a full disk from other write errors.
//
// A program's commit points flush what they commit (RecordFile::Sync,
// TextWriter::Sync) and, after a create, rename or delete that matters, the
// folder that holds the file (SyncFolderOf). Both fsync; the environment
// setting KV_NOFSYNC=1 turns the fsyncs off for those who accept that a power
// cut may then lose or mix up the last changes (a kill still loses nothing).
#ifndef KV_PLATFORM_DURABILITY_H_
#define KV_PLATFORM_DURABILITY_H_

#include <string_view>

#include "platform/result.h"

namespace kv {

// False when KV_NOFSYNC=1 (read once per process).
bool FsyncEnabled();

// Makes the entries of the folder that holds the system file `name` ("A:X.KV0";
// the file need not exist) durable. kOk, or kWriteFailed.
Result SyncFolderOf(std::string_view name);

// Set by the host layer when a write failed because the disk is full; the
// report of the failure takes it (true once, then false until the next).
// Each record or text write starts by forgetting an earlier one, so a
// failure that went unreported does not name a later one.
void NoteDiskFull();
void ForgetDiskFull();
bool TakeDiskFull();

}  // namespace kv

#endif  // KV_PLATFORM_DURABILITY_H_
