#include "platform/folder_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/host_path.h"

namespace kv {
namespace {

constexpr size_t kPrefixLength = 6;
constexpr unsigned kHighestNumber = 999999;  // "X~999999" is the longest alias

// The characters an alias keeps, in capitals; 0 for the others. Only
// letters and digits: what a command line keeps of a typed name.
char AliasChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<char>(c);
  return 0;
}

std::string AliasPart(std::string_view s, size_t limit) {
  std::string out;
  for (unsigned char c : s) {
    if (out.size() >= limit) break;
    if (char a = AliasChar(c)) out.push_back(a);
  }
  return out;
}

// The system name of a host name that fits 8.3, or "" when it does not.
std::string ShortName(const std::string& host) {
  // Blanks are dropped by the parser and a colon would be read as a drive
  // prefix: a host name holding either does not fit. Nor does one with a
  // byte above 0x7F: the host's names are not in the system's code page,
  // so such a name could neither be shown nor typed.
  if (host.find_first_of(" :") != std::string::npos) return std::string();
  for (unsigned char c : host) {
    if (c > 0x7F) return std::string();
  }
  auto parsed = ParseSystemName(host);
  return parsed ? parsed->FileName() : std::string();
}

// Names the host keeps out of sight: hidden files (.name, as an editor's
// swap file), backups (name~) and an editor's autosave (#name#).
bool IsHidden(const std::string& entry) {
  return entry.empty() || entry[0] == '.' || entry.back() == '~' ||
         (entry.size() > 1 && entry.front() == '#' && entry.back() == '#');
}

// A regular file, not a link. The entry's own type, when the host gives it
// with the entry, spares a look-up per file.
bool IsFile(const std::string& folder, const dirent& e) {
  if (e.d_type != DT_UNKNOWN) return e.d_type == DT_REG;
  const std::string path = folder == "." ? std::string(e.d_name) : folder + "/" + e.d_name;
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::vector<FolderName> ReadFolderNames(const std::string& folder);

}  // namespace

// A pattern is searched with one call per match, each asking for the whole
// list, so the list of the folder searched last is kept as long as the
// folder is unchanged. Since the host stamps a change with a clock that may
// lag by a tick, a list is trusted only for a folder whose last change lies
// well before the list was read.
const std::vector<FolderName>& FolderNames(const std::string& folder) {
  static struct {
    bool valid = false;
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    timespec read_at{};
    std::vector<FolderName> names;
  } kept;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    kept.valid = false;
    kept.names.clear();
    return kept.names;
  }
  if (kept.valid && kept.folder == folder && kept.dev == st.st_dev && kept.ino == st.st_ino &&
      SameTime(kept.mtime, st.st_mtim) && SameTime(kept.ctime, st.st_ctim) &&
      st.st_mtim.tv_sec + 1 < kept.read_at.tv_sec && st.st_ctim.tv_sec + 1 < kept.read_at.tv_sec) {
    return kept.names;
  }
  timespec now{};
  kept.valid = ::clock_gettime(CLOCK_REALTIME, &now) == 0;
  kept.names = ReadFolderNames(folder);
  kept.folder = folder;
  kept.dev = st.st_dev;
  kept.ino = st.st_ino;
  kept.mtime = st.st_mtim;
  kept.ctime = st.st_ctim;
  kept.read_at = now;
  return kept.names;
}

namespace {

std::vector<FolderName> ReadFolderNames(const std::string& folder) {
  std::vector<FolderName> names;
  std::vector<std::string> long_names;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (IsHidden(entry) || !IsFile(folder, *e)) continue;
    std::string name = ShortName(entry);
    if (name.empty()) {
      long_names.push_back(entry);
    } else {
      names.push_back({std::move(name), entry});
    }
  }
  ::closedir(d);
  // One entry per name: the capital spelling, else the first in byte order
  // (as a name is resolved).
  std::sort(names.begin(), names.end(), [](const FolderName& a, const FolderName& b) {
    if (a.name != b.name) return a.name < b.name;
    if ((a.host == a.name) != (b.host == b.name)) return a.host == a.name;
    return a.host < b.host;
  });
  names.erase(
      std::unique(names.begin(), names.end(),
                  [](const FolderName& a, const FolderName& b) { return a.name == b.name; }),
      names.end());

  std::set<std::string> taken;
  for (const FolderName& n : names) taken.insert(n.name);
  std::sort(long_names.begin(), long_names.end());
  std::map<std::pair<std::string, std::string>, unsigned> next_number;
  for (const std::string& entry : long_names) {
    const size_t dot = entry.rfind('.');
    const std::string_view whole(entry);
    std::string prefix = AliasPart(whole.substr(0, dot), kPrefixLength);
    const std::string ext =
        dot == std::string::npos ? std::string() : AliasPart(whole.substr(dot + 1), 3);
    if (prefix.empty()) prefix = "DATEI";
    unsigned& n = next_number[{prefix, ext}];
    for (++n; n <= kHighestNumber; ++n) {
      std::string number(1, '~');
      number += std::to_string(n);
      std::string alias = prefix.substr(0, std::min(prefix.size(), 8 - number.size())) + number;
      if (!ext.empty()) alias += "." + ext;
      if (taken.insert(alias).second) {
        names.push_back({std::move(alias), entry});
        break;
      }
    }
  }
  std::sort(names.begin(), names.end(),
            [](const FolderName& a, const FolderName& b) { return a.name < b.name; });
  return names;
}

}  // namespace
}  // namespace kv
