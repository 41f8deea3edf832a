// A private, temporary program directory for a tool that may not write into
// the user's (a query that writes nothing, a read-only copy of a database).
//
// Entering it makes it the current directory, so that it is the program
// directory from then on; its drive map KVDRIVES.MAP points the drives the
// tool names at the folders they stand for, so the system's names (A:DOC.KV0)
// reach the same files as before. One more drive is a folder inside it, for
// the files the tool writes only for itself. At its end the tool is back in
// the directory it came from and the scratch directory is gone with
// everything in it.
//
// The session locks are taken before entering: they stay on the real
// folders. While the tool is inside, the signals that end a program
// (SIGTERM, SIGHUP, SIGQUIT, and SIGINT unless the tool catches it as a
// flag) wait, so that the directory is always removed: one that came
// meanwhile takes effect at the end.
#ifndef KV_PLATFORM_SCRATCH_PROGRAM_DIR_H_
#define KV_PLATFORM_SCRATCH_PROGRAM_DIR_H_

#include <signal.h>

#include <array>
#include <optional>
#include <string>

namespace kv {

// The real path (links followed) of a regular file this process may read,
// named by a host path; nullopt for anything else.
std::optional<std::string> ReadableHostFile(const std::string& path);

class ScratchProgramDir {
 public:
  ScratchProgramDir() = default;
  ~ScratchProgramDir();
  ScratchProgramDir(const ScratchProgramDir&) = delete;
  ScratchProgramDir& operator=(const ScratchProgramDir&) = delete;

  // Creates the directory (under $TMPDIR, else /tmp, readable by its owner
  // only) with its own drive `own_drive` and enters it. False when it cannot
  // be made; nothing is left then.
  bool Enter(char own_drive);
  // Points `drive` at the host folder `folder` (made absolute from the
  // directory the tool came from). False for a path the drive map cannot
  // hold (a line end in it, blanks at its end) or when the map cannot be
  // written.
  bool Map(char drive, const std::string& folder);

 private:
  bool WriteMap();

  std::string path_;  // the scratch directory, absolute
  sigset_t old_mask_{};
  std::string came_from_;  // the directory before Enter
  char own_drive_ = 0;
  std::array<std::optional<std::string>, 16> folders_;
};

}  // namespace kv

#endif  // KV_PLATFORM_SCRATCH_PROGRAM_DIR_H_
