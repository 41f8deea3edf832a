/*
 * Opens, creates and closes record files, turning each failing result code into one report on the
 * screen. The open, create and close helpers pass their result to a check, which calls
 * ShowFileError on failure; that sets the error flag and waits for RETURN. Most helpers return
 * nothing, so callers learn of a failure from the flag. File lookups run separately:
 * ParseFilePattern splits a name into blank-filled fields, and FindMatchingFile hands these to the
 * directory search.
 */
#include "common/file_checks.h"

#include <array>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "common/screen.h"
#include "platform/directory.h"
#include "platform/durability.h"

namespace kv {

void ErrorPause() {
  SetErrorFlag();
  WriteLine(msg::kNoteTheError);
  Write(msg::kPressReturn);
  ReadLine(2);
}

void ShowFileError(std::string_view message, std::string_view name, Result code) {
  SetErrorFlag();
  Write(message);
  Write(name);
  // Width 4 leaves a blank between the name and a code of up to three digits: 255 prints as "
  // 255".
  WriteNumber(code, 4);
  WriteLine();
  if (TakeDiskFull()) WriteLine(msg::kDiskFull);
  ErrorPause();
}

bool CheckOpen(std::string_view name, Result code) {
  // Only kFailed counts as failure here, whereas CheckReadWrite rejects every code but kOk.
  if (code != kFailed) return true;
  ShowFileError(msg::kOpenError, name, code);
  return false;
}

void CheckClose(std::string_view name, Result code) {
  if (code == kFailed) ShowFileError(msg::kCloseError, name, code);
}

bool CheckReadWrite(std::string_view name, Result code) {
  if (code == kOk) return true;
  ShowFileError(msg::kReadWriteError, name, code);
  return false;
}

std::optional<FilePattern> ParseFilePattern(std::string_view pattern, char default_drive) {
  FilePattern p;
  p.drive = default_drive;
  size_t colon = pattern.find(':');
  if (colon != std::string_view::npos) {
    if (colon != 1) return std::nullopt;
    char d = pattern[0];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (d < 'A' || d > 'P') return std::nullopt;
    p.drive = d;
    pattern.remove_prefix(2);
  }
  size_t dot = pattern.find('.');
  // Without a point, dot is npos and substr takes the whole rest as the name.
  std::string_view name = pattern.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  // This limit also keeps the writes in build inside the field. A "*" counts towards it, so eight
  // letters and a "*" are rejected.
  if (name.size() > 8 || ext.size() > 3) return std::nullopt;
  auto build = [](std::string_view part, size_t width) {
    std::string field(width, ' ');
    if (!part.empty() && part.back() == '*') {
      field.assign(width, '?');
      part.remove_suffix(1);
    }
    for (size_t i = 0; i < part.size(); ++i) field[i] = part[i];
    return field;
  };
  p.name8 = build(name, 8);
  p.ext3 = build(ext, 3);
  return p;
}

std::optional<std::string> FindMatchingFile(std::string_view pattern, char default_drive,
                                            size_t index) {
  auto p = ParseFilePattern(pattern, default_drive);
  if (!p) return std::nullopt;
  auto found = SearchDirectory(p->drive, p->name8, p->ext3, index);
  if (!found) return std::nullopt;
  // Drive 0 has no letter to put in front, so the found name is returned bare.
  if (p->drive == 0) return found;
  return DriveName(p->drive, *found);
}

// Default drive 0 makes a name without a prefix refer to the program directory.
bool FileExists(std::string_view name) { return FindMatchingFile(name, 0, 0).has_value(); }

void OpenRead256(RecordFile& file, std::string_view name) { CheckOpen(file, file.Open(name, 256)); }

void OpenRead512(RecordFile& file, std::string_view name) { CheckOpen(file, file.Open(name, 512)); }

void OpenOrCreate256(RecordFile& file, std::string_view name) {
  if (FileExists(name)) {
    OpenRead256(file, name);
  } else {
    Create256(file, name);
  }
}

void Create256(RecordFile& file, std::string_view name) {
  if (!CheckOpen(file, file.Create(name, 256))) return;
  std::array<uint8_t, 256> zero{};
  for (uint32_t r = 0; r < 5; ++r) {
    if (!CheckReadWrite(file, file.Write(r, zero))) return;
  }
}

void Create512(RecordFile& file, std::string_view name) { CheckOpen(file, file.Create(name, 512)); }

void Create512Zeroed(RecordFile& file, std::string_view name) {
  Create512(file, name);
  std::array<uint8_t, 512> zero{};
  CheckReadWrite(file, file.Write(0, zero));
}

void CreateOver512Zeroed(RecordFile& file, std::string_view name) {
  CheckOpen(file, file.CreateOver(name, 512));
  std::array<uint8_t, 512> zero{};
  CheckReadWrite(file, file.Write(0, zero));
}

void CloseChecked(RecordFile& file) {
  // The test lets cleanup code call this for a file that was never opened, without causing a
  // report.
  if (file.IsOpen()) CheckClose(file, file.Close());
}

}  // namespace kv
