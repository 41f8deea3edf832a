#include "platform/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/folder_names.h"

namespace kv {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Characters a name part may hold: no separators, wildcards, colons or
// control bytes.
bool NameCharOk(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '.':
    case ' ':
      return false;
    default:
      return true;
  }
}

// The drive map, read once per process: the folder named for each letter
// A..P (nullopt where the map names none).
struct DriveMap {
  std::optional<std::string> folder[16];
};

std::optional<DriveMap>& LoadedMap() {
  static std::optional<DriveMap> map;
  return map;
}

// The text of KVDRIVES.MAP (written in any case), "" when there is none.
std::string MapFileText() {
  int fd = ::open(kDriveMapFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (DIR* d = ::opendir(".")) {
      while (dirent* e = ::readdir(d)) {
        if (UpperAscii(e->d_name) == kDriveMapFile) {
          fd = ::open(e->d_name, O_RDONLY | O_CLOEXEC);
          break;
        }
      }
      ::closedir(d);
    }
    if (fd < 0) return std::string();
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > (1u << 20)) break;  // no sane map is this long
  }
  ::close(fd);
  return text;
}

DriveMap ParseDriveMap(const std::string& text) {
  DriveMap map;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line.erase(0, start);
    if (line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key.size() != 1) continue;
    const char letter = Upper(key[0]);
    if (letter < 'A' || letter > 'P') continue;
    std::string path = line.substr(eq + 1);
    size_t p = path.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    map.folder[letter - 'A'] = path.substr(p);  // the last line for a drive wins
  }
  return map;
}

// The folder that KVDRIVES.MAP names for `drive` (A..P), if any.
const std::optional<std::string>& MappedFolder(char drive) {
  auto& map = LoadedMap();
  if (!map) map = ParseDriveMap(MapFileText());
  return map->folder[drive - 'A'];
}

}  // namespace

void ReloadDriveMap() { LoadedMap().reset(); }

std::string SystemName::FileName() const { return ext.empty() ? base : base + "." + ext; }

std::optional<SystemName> ParseSystemName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    if (c != ' ') s.push_back(c);
  }
  SystemName out;
  if (s.size() >= 2 && s[1] == ':') {
    char d = Upper(s[0]);
    if (d < 'A' || d > 'P') return std::nullopt;
    out.drive = d;
    s.erase(0, 2);
  }
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  for (char c : base) {
    if (!NameCharOk(static_cast<unsigned char>(c))) return std::nullopt;
  }
  for (char c : ext) {
    if (!NameCharOk(static_cast<unsigned char>(c))) return std::nullopt;
  }
  out.base = UpperAscii(base);
  out.ext = UpperAscii(ext);
  return out;
}

namespace {

// The folder a drive letter stands for, whether or not it exists.
std::optional<std::string> FolderOfDrive(char drive) {
  if (drive == 0) return std::string(".");
  drive = Upper(drive);
  if (drive < 'A' || drive > 'P') return std::nullopt;
  if (const auto& mapped = MappedFolder(drive)) return *mapped;
  return std::string(1, drive);
}

}  // namespace

std::optional<std::string> DriveFolder(char drive) {
  auto folder = FolderOfDrive(drive);
  if (!folder || !IsDirectory(*folder)) return std::nullopt;
  return folder;
}

bool MakeDriveFolder(char drive) {
  drive = Upper(drive);
  if (drive < 'A' || drive > 'P') return false;
  if (auto mapped = MappedFolder(drive)) return IsDirectory(*mapped);
  const std::string folder(1, drive);
  return IsDirectory(folder) || ::mkdir(folder.c_str(), 0777) == 0;
}

std::optional<std::string> HostPath(std::string_view name) {
  auto parsed = ParseSystemName(name);
  if (!parsed) return std::nullopt;
  auto folder = FolderOfDrive(parsed->drive);
  if (!folder) return std::nullopt;
  const std::string wanted = parsed->FileName();
  const std::string prefix = *folder == "." ? std::string() : *folder + "/";
  // The capital name itself wins over every other spelling, so when it
  // exists (and so its drive) no directory search is needed.
  std::string file = wanted;
  struct stat st;
  if (::lstat((prefix + wanted).c_str(), &st) != 0) {
    if (!IsDirectory(*folder)) return std::nullopt;  // an absent drive
    std::vector<std::string> matches;
    if (DIR* d = ::opendir(folder->c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (UpperAscii(e->d_name) == wanted) matches.push_back(e->d_name);
      }
      ::closedir(d);
    }
    if (matches.empty() && wanted.find('~') != std::string::npos) {
      // The short alias of a long name (no 8.3 name has matched).
      for (const FolderName& entry : FolderNames(*folder)) {
        if (entry.name == wanted) matches.push_back(entry.host);
      }
    }
    if (matches.empty()) return prefix + wanted;  // a new file
    std::sort(matches.begin(), matches.end());
    file = matches.front();
    if (::lstat((prefix + file).c_str(), &st) != 0) return prefix + file;
  }
  // A link, a folder or a device is no file to the system.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return prefix + file;
}

}  // namespace kv
