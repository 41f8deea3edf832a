// Opening the host file behind a system name. Only regular files are opened,
// never through a symbolic link (O_NOFOLLOW, then fstat on what was opened),
// so a link put in a drive's folder in place of a file cannot make the
// system read or write anything outside it, even when the link appears
// after the name was resolved.
#ifndef KV_PLATFORM_REGULAR_FILE_H_
#define KV_PLATFORM_REGULAR_FILE_H_

#include <string>

namespace kv {

// Opens an existing regular file for reading and writing, or for reading
// only when the host does not allow writing (`writable` tells which).
// Returns the descriptor (close-on-exec), or -1.
int OpenRegularFile(const std::string& path, bool& writable);
// Opens an existing regular file for reading only. The descriptor, or -1.
int OpenRegularFileReadOnly(const std::string& path);

// Creates a regular file, or empties an existing one. Returns the
// descriptor (read-write, close-on-exec), or -1 (also when the entry exists
// and is not a regular file: it is left as it is).
int CreateRegularFile(const std::string& path);

}  // namespace kv

#endif  // KV_PLATFORM_REGULAR_FILE_H_
