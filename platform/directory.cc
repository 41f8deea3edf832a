/*
 * Looks up, measures, deletes and renames files in a drive's folder. SearchDirectory,
 * FindByHostName and HostNameOf resolve the drive with DriveFolder and walk the list from
 * FolderNames, whose entries pair a system name with a host name. FileSizeOf, DeleteFile and
 * RenameFile turn a system name into a path with HostPath and accept regular files only. The two
 * that change the folder take an armed fault first, then check the file, and call the host_change
 * hook just before the system call.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/fault.h"
#include "platform/folder_names.h"
#include "platform/host_path.h"
#include "platform/shared_file.h"

namespace kv {
namespace {

// Blank-padded field of `width` characters, letters upper case.
std::string Field(std::string_view s, size_t width) {
  // Characters past `width` are cut off, and bytes from 0x80 up pass unchanged.
  std::string out(width, ' ');
  for (size_t i = 0; i < width && i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[i] = c;
  }
  return out;
}

bool FieldMatches(const std::string& pattern, const std::string& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// A host name as FindByHostName compares it when no name fits byte for
// byte: ASCII letters and the UTF-8 capital umlauts in small letters, runs
// of blanks as one blank.
std::string Folded(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // A run at the start or end also shrinks to one blank but does not vanish, so " a" and "a"
    // stay different.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
    // UTF-8 \xC3\x84 (A umlaut), \x96 (O umlaut), \x9C (U umlaut): the small
    // ones are 0x20 further.
    if (static_cast<uint8_t>(c) == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<uint8_t>(name[i + 1]);
      if (next == 0x84 || next == 0x96 || next == 0x9C) {
        // The lead byte 0xC3 is already in `out`; C3 84 becomes C3 A4, and the extra step keeps
        // the second byte from being copied again.
        out.push_back(static_cast<char>(next + 0x20));
        ++i;
      }
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> FindByHostName(char drive, std::string_view typed) {
  auto folder = DriveFolder(drive);
  if (!folder || typed.empty()) return std::nullopt;
  const std::vector<FolderName>& names = FolderNames(*folder);
  // The exact pass comes first so that "a.txt" and "A.txt" in one folder can each be named;
  // "A.TXT" fits both once folded and gives nullopt.
  for (const FolderName& entry : names) {
    if (entry.host == typed) return entry.name;
  }
  const std::string folded = Folded(typed);
  const FolderName* found = nullptr;
  for (const FolderName& entry : names) {
    if (Folded(entry.host) != folded) continue;
    if (found != nullptr) return std::nullopt;  // ambiguous
    found = &entry;
  }
  if (found == nullptr) return std::nullopt;
  return found->name;
}

std::optional<std::string> HostNameOf(char drive, std::string_view system_name) {
  auto folder = DriveFolder(drive);
  if (!folder) return std::nullopt;
  for (const FolderName& entry : FolderNames(*folder)) {
    if (entry.name == system_name) return entry.host;
  }
  return std::nullopt;
}

std::optional<std::string> SearchDirectory(char drive, std::string_view name8,
                                           std::string_view ext3, size_t index) {
  auto folder = DriveFolder(drive);
  if (!folder) return std::nullopt;
  const std::string pname = Field(name8, 8);
  const std::string pext = Field(ext3, 3);
  // A pattern without "?" names one file: when it exists under its capital
  // name, that is the first (and only) match, found without a search.
  if (index == 0 && (pname + pext).find('?') == std::string::npos) {
    const std::string base = pname.substr(0, pname.find(' '));
    const std::string ext = pext.substr(0, pext.find(' '));
    const std::string file = ext.empty() ? base : base + "." + ext;
    // "A B" is cut to "A" above, which no longer pads back to the field, so such a pattern goes to
    // the full search.
    const bool plain = Field(base, 8) == pname && Field(ext, 3) == pext;  // no blank inside
    if (auto parsed = ParseSystemName(file); plain && parsed && parsed->FileName() == file) {
      const std::string path = *folder == "." ? file : *folder + "/" + file;
      struct stat st;
      // A miss here is not final: the list below may show a differently spelled host file under
      // this name.
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
  }
  std::vector<std::string> names;
  for (const FolderName& entry : FolderNames(*folder)) {
    const size_t dot = entry.name.find('.');
    const std::string base = entry.name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : entry.name.substr(dot + 1);
    if (FieldMatches(pname, Field(base, 8)) && FieldMatches(pext, Field(ext, 3))) {
      names.push_back(entry.name);
    }
  }
  // `index` counts matches, not folder entries, and each call filters the list again, so a change
  // to the folder between calls may shift the positions.
  if (index >= names.size()) return std::nullopt;
  return names[index];
}

std::optional<uint64_t> FileSizeOf(std::string_view name) {
  auto path = HostPath(name);
  if (!path) return std::nullopt;
  struct stat st;
  if (::lstat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

Result DeleteFile(std::string_view name) {
  // Taken before any lookup, so an armed fault is returned even for a missing file.
  if (auto fault = TakeFault(FileStep::kDelete)) return *fault;
  auto path = HostPath(name);
  if (!path) return kFailed;
  struct stat st;
  // Checked ahead of the hook, so a missing file is neither logged nor counted as a host change.
  if (::lstat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kFailed;
  ForgetHostFile(*path);
  // Has to run while the file exists: with a power cut armed, the hook saves the bytes that the
  // crash puts back.
  host_change::BeforeDelete(*path);
  return ::unlink(path->c_str()) == 0 ? kOk : kFailed;
}

Result RenameFile(std::string_view from, std::string_view to) {
  if (auto fault = TakeFault(FileStep::kRename)) return *fault;
  auto src = HostPath(from);
  auto dst = HostPath(to);
  if (!src || !dst) return kFailed;
  struct stat st;
  if (::lstat(src->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kFailed;
  // Renaming an existing file to itself succeeds without running the hook.
  if (*src == *dst) return kOk;
  ForgetHostFile(*dst);
  // Called before the target is replaced, because the hook may need to save its old bytes.
  host_change::BeforeRename(*src, *dst);
  return ::rename(src->c_str(), dst->c_str()) == 0 ? kOk : kFailed;
}

}  // namespace kv
