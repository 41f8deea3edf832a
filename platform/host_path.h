// Mapping of the system's file names onto the host file system.
//
// A system name is "X:NAME.EXT" (X = drive letter A..P) or "NAME.EXT" (the
// program directory, i.e. the current working directory). NAME has 1 to 8 and
// EXT 0 to 3 characters; letters are compared without regard to case.
//
// Drive X is the folder named X inside the program directory, unless the drive
// map file KVDRIVES.MAP in the program directory names another folder for it:
// one line per drive, "X=path" (blanks around "=" allowed; the last line for a
// letter wins; path absolute or relative to the program
// directory; blank lines and lines starting with "#" are ignored). A drive
// whose folder does not exist is an absent drive: every step on it fails with
// 255.
//
// A name that holds "/", "\\", "..", a NUL or control byte, or that does not
// fit 8.3, never resolves: nothing outside a drive's folder can be reached.
// Nor does a name whose host entry is anything but a regular file: a
// symbolic link (even to a file), a folder or a device is no file to the
// system, so nothing is ever read, written or deleted through a link. The
// drive's folder itself may be a link or lie anywhere the map says.
//
// The map is read once per process, at the first name that needs it.
#ifndef KV_PLATFORM_HOST_PATH_H_
#define KV_PLATFORM_HOST_PATH_H_

#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr const char* kDriveMapFile = "KVDRIVES.MAP";

struct SystemName {
  char drive = 0;                // 'A'..'P', or 0 for the program directory
  std::string base;              // upper case, 1..8 characters
  std::string ext;               // upper case, 0..3 characters
  std::string FileName() const;  // "BASE.EXT" or "BASE"
};

// Splits and checks a system name (blanks inside it are dropped, as in a
// blank-padded 14-character directory name). nullopt when it is not a valid name.
std::optional<SystemName> ParseSystemName(std::string_view name);

// Host folder of a drive (0 = program directory); nullopt when the drive is
// absent (bad letter or folder missing).
std::optional<std::string> DriveFolder(char drive);

// Makes sure a drive letter has its folder: the folder X in the program
// directory is created when missing; a letter that KVDRIVES.MAP points
// elsewhere is left alone (its folder may be a medium not yet mounted).
// True when the drive's folder exists afterwards.
bool MakeDriveFolder(char drive);

// Host path of an existing file with this system name (found case-insensitively,
// or a long-named file by its short alias, see platform/folder_names.h),
// or, when none exists, the path that a new file of this name gets (capital
// name). nullopt when the name is invalid, the drive absent or the host entry
// of the name not a regular file.
std::optional<std::string> HostPath(std::string_view name);

// Forgets the drive map read so far; the next name reads it again. For tests
// that run in one process in several program directories.
void ReloadDriveMap();

}  // namespace kv

#endif  // KV_PLATFORM_HOST_PATH_H_
