// File checks and the uniform file error report.
//
// The shape of every report: message, file name, result code right-aligned in
// 4 columns, CR LF; "Notieren Sie die Fehlermeldung" CR LF; "und druecken Sie
// RETURN" and a wait for a line. Each report sets the error flag. When the
// step failed because the disk is full, the line "Der Datentraeger ist voll"
// stands between the first line and the pause.
#ifndef KV_COMMON_FILE_CHECKS_H_
#define KV_COMMON_FILE_CHECKS_H_

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record_file.h"
#include "platform/result.h"

namespace kv {

void ErrorPause();
void ShowFileError(std::string_view message, std::string_view name, Result code);

// 255 -> "Fehler beim Oeffnen der Datei: " report, false. Other codes: true.
bool CheckOpen(std::string_view name, Result code);
// 255 -> "Fehler bei Dateiabschluss: " report.
void CheckClose(std::string_view name, Result code);
// Non-zero -> "Schreib/Lesefehler auf Datei: " report, false.
bool CheckReadWrite(std::string_view name, Result code);

// An open file that keeps its name (RecordFile, TextReader, TextWriter).
template <typename File>
concept NamedFile = requires(const File& file) {
  { file.name() } -> std::convertible_to<std::string_view>;
};

// The same checks about a file: the report prints the name the file was
// opened or created with.
template <NamedFile File>
bool CheckOpen(const File& file, Result code) {
  return CheckOpen(std::string_view(file.name()), code);
}
template <NamedFile File>
void CheckClose(const File& file, Result code) {
  CheckClose(std::string_view(file.name()), code);
}
template <NamedFile File>
bool CheckReadWrite(const File& file, Result code) {
  return CheckReadWrite(std::string_view(file.name()), code);
}

// True when a file matches `name` ("X:" drive prefix allowed; "?" any
// character, "*" as the last character of the name or extension part any
// rest). Reports nothing.
bool FileExists(std::string_view name);

// A file name pattern taken apart for the directory search: "X:" selects the
// drive (a colon anywhere but in position 2 is no pattern), the rest splits at
// the first point into name (at most 8) and extension (at most 3). Each part
// becomes a blank-filled field; a part ending in "*" starts as a field of "?"
// that its other characters overwrite from the start.
struct FilePattern {
  char drive = 0;     // 'A'..'P', or 0 for the program directory
  std::string name8;  // 8 characters
  std::string ext3;   // 3 characters
};
std::optional<FilePattern> ParseFilePattern(std::string_view pattern, char default_drive);
// The index-th (from 0) file matching `pattern` ("X:NAME.EXT", upper case, with
// the drive letter when the pattern has a drive), in name order.
std::optional<std::string> FindMatchingFile(std::string_view pattern, char default_drive,
                                            size_t index);

// Open an existing file with 256- / 512-byte records, then CheckOpen.
void OpenRead256(RecordFile& file, std::string_view name);
void OpenRead512(RecordFile& file, std::string_view name);
// Create with 256-byte records, CheckOpen, then records 0..4 zero (each
// checked, stopping at the first failure).
void Create256(RecordFile& file, std::string_view name);
void Create512(RecordFile& file, std::string_view name);
// OpenRead256 when the file exists, else Create256.
void OpenOrCreate256(RecordFile& file, std::string_view name);
// Create512, then record 0 zero and CheckReadWrite (attempted even when the
// creation failed, so a failed creation reports twice).
void Create512Zeroed(RecordFile& file, std::string_view name);
// As Create512Zeroed, made over the disk blocks of an existing file
// (RecordFile::CreateOver).
void CreateOver512Zeroed(RecordFile& file, std::string_view name);

// Closes and checks (CheckClose) when the file is open.
void CloseChecked(RecordFile& file);

}  // namespace kv

#endif  // KV_COMMON_FILE_CHECKS_H_
