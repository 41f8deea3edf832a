// Files named by a host path, for the host-side tools (the export): the user
// names them on the command line, so they are not system names on a drive.
#ifndef KV_PLATFORM_HOST_FILE_H_
#define KV_PLATFORM_HOST_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

// True when something exists at `path` (a dangling symbolic link counts).
bool HostFileExists(const std::string& path);
// Creates the folder `path` when it does not exist; false when that fails or
// something other than a folder is there.
bool EnsureHostFolder(const std::string& path);

// Removes the file `path`; false when that fails.
bool RemoveHostFile(const std::string& path);

// A text file written in one go, buffered.
class HostFileWriter {
 public:
  HostFileWriter();
  ~HostFileWriter();
  HostFileWriter(const HostFileWriter&) = delete;
  HostFileWriter& operator=(const HostFileWriter&) = delete;

  // Creates the file; an existing file is replaced only with `replace`
  // (otherwise 255, and the file is left as it is). 255 on failure.
  Result Create(const std::string& path, bool replace);
  Result Write(std::string_view bytes);  // kWriteFailed on error
  Result Close();                        // flushes; 255 on failure

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kv

#endif  // KV_PLATFORM_HOST_FILE_H_
