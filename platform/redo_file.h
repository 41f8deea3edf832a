// The redo file of a host file (internal to platform/): the bytes a flush is
// about to write over a file's own bytes, made durable beside the file
// first, so that a power cut in the middle of those writes is mended by
// writing them again (at the next open of the file for writing).
//
// It lies in the file's folder as ".<name>.redo" (a hidden host file, which
// the system's directory searches never list). All numbers little-endian:
//   OFFSET SIZE DESCRIPTION
//        0    8 "KVREDO01"
//        8    8 length P of the ranges that follow
//       16    8 FNV-1a (64 bits) of those P bytes
//       24    P ranges, each: 8 offset in the file, 4 length n, n bytes
// A redo file is whole when its length is 24 + P and the sum matches; one
// that is not whole was cut off before it was durable, so the file itself
// was not written yet: it is removed and nothing else is done.
#ifndef KV_PLATFORM_REDO_FILE_H_
#define KV_PLATFORM_REDO_FILE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv {

using RedoRanges = std::vector<std::pair<uint64_t, std::string>>;

// ".<name>.redo" beside the host file `path`.
std::string RedoPathOf(const std::string& path);

// Writes the redo file of `path` and makes it and its name durable; false
// on a host error (nothing is left then).
bool WriteRedoFile(const std::string& path, const RedoRanges& ranges);

// Removes the redo file of `path` and makes that durable.
bool RemoveRedoFile(const std::string& path);

// When a whole redo file of `path` is there: writes its ranges into the
// file, makes the file durable and removes the redo file. A redo file that
// is not whole is removed. False when a step of that failed (the redo file
// stays for the next open).
bool ReplayRedoFile(const std::string& path);

}  // namespace kv

#endif  // KV_PLATFORM_REDO_FILE_H_
