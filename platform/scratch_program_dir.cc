/*
 * Sets up a temporary directory with a drive map, moves the process into it, and undoes all of
 * this in the destructor. A non-empty path_ marks the entered state: Enter refuses a second call
 * and Map works only after it. Both change folders_, write the map from it and then call
 * ReloadDriveMap.
 */
#include "platform/scratch_program_dir.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/interrupt.h"

namespace kv {
namespace {

constexpr const char* kOwnFolder = "scratch";

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

// Links are resolved first, so the checks apply to the same path that is returned.
std::optional<std::string> ReadableHostFile(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return std::nullopt;
  struct stat st;
  if (::stat(buffer, &st) != 0 || !S_ISREG(st.st_mode) || ::access(buffer, R_OK) != 0) {
    return std::nullopt;
  }
  return std::string(buffer);
}

ScratchProgramDir::~ScratchProgramDir() {
  if (path_.empty()) return;
  // The process leaves the directory before it is deleted, and the map is reloaded from there.
  if (!came_from_.empty() && ::chdir(came_from_.c_str()) != 0) {
    // The directory came from is gone; nothing depends on it any more.
  }
  ReloadDriveMap();
  std::error_code ignored;
  // The error_code form reports failure without throwing a filesystem error out of the destructor.
  std::filesystem::remove_all(path_, ignored);
  ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

bool ScratchProgramDir::Enter(char own_drive) {
  if (!path_.empty()) return false;
  came_from_ = CurrentDirectory();
  if (came_from_.empty()) return false;
  sigset_t held;
  sigemptyset(&held);
  // Blocked before the directory exists, so that none of these signals can end the process between
  // its creation and its removal.
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
  if (!InterruptsCaught()) sigaddset(&held, SIGINT);
  ::sigprocmask(SIG_BLOCK, &held, &old_mask_);
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over, because path_ must stay valid after chdir.
  std::string pattern =
      (tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp")) + "/belmora.XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    return false;
  }
  path_ = pattern;
  own_drive_ = own_drive;
  folders_[own_drive - 'A'] = path_ + "/" + kOwnFolder;
  // chdir comes last, so a failure here is undone without having to go back.
  if (!EnsureHostFolder(*folders_[own_drive - 'A']) || !WriteMap() || ::chdir(path_.c_str()) != 0) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    return false;
  }
  ReloadDriveMap();
  return true;
}

bool ScratchProgramDir::Map(char drive, const std::string& folder) {
  if (path_.empty() || drive < 'A' || drive > 'P' || drive == own_drive_ || folder.empty()) {
    return false;
  }
  if (folder.find_first_of("\r\n") != std::string::npos || folder.back() == ' ' ||
      folder.back() == '\t') {
    return false;
  }
  // With came_from_ "/home/u", the folder "data" for drive C is stored in slot 2 as
  // "/home/u/data".
  folders_[drive - 'A'] = folder[0] == '/' ? folder : came_from_ + "/" + folder;
  if (!WriteMap()) return false;
  ReloadDriveMap();
  return true;
}

bool ScratchProgramDir::WriteMap() {
  std::string text = "# The drives of a tool's scratch program directory.\n";
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i]) text += std::string(1, static_cast<char>('A' + i)) + "=" + *folders_[i] + "\n";
  }
  HostFileWriter writer;
  const std::string map = path_ + "/" + kDriveMapFile;
  if (writer.Create(map, /*replace=*/true) != kOk) return false;
  const bool written = writer.Write(text) == kOk;
  // Close runs first, so the file is closed even when the write failed.
  return writer.Close() == kOk && written;
}

}  // namespace kv
