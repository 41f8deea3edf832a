// LESE's files: the i-th file that matches a name pattern, and the byte
// reader that splits an external file into documents.
#ifndef KV_MENU_EXTERNAL_FILES_H_
#define KV_MENU_EXTERNAL_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::menu {

// The i-th (from 0) file matching `pattern` ("[X:]NAME[.EXT]", "?" any
// character, "*" as the last character of name or extension any rest; without
// a drive the current data disk). The 14-character name: drive, colon, 8 name
// characters, point, 3 extension characters, blank-padded. nullopt when there
// is no such file or the pattern is not a valid one.
std::optional<std::string> FindExternalFile(std::string_view pattern, size_t i);

// True for the system's own files on a disk, which LESE never reads: the work
// files (WORK and a digit), the stop-word file STOPWORD and the synonym file
// SYNONYM, all three with the configured work file extension, and the
// database files (extension KV0). `name14` as FindExternalFile gives it.
bool IsSystemFile(std::string_view name14);

// How an external file's bytes were taken into the system's code page.
enum class TextSource {
  kAscii,        // plain ASCII: byte for byte
  kUtf8,         // valid UTF-8 with a character beyond ASCII: converted
  kWindows1252,  // German letters at their Windows-1252 codes: converted
  kCp437,        // anything else: byte for byte, as code page 437
};

// An external file's text in the system's form.
struct ExternalText {
  std::string text;
  TextSource source = TextSource::kAscii;
  // Nothing but blanks, tabs and line ends (or nothing at all): no document.
  bool blank = false;
};

// The text of an external file (128-byte records): its bytes up to the first
// 0x1A or its end (a read past the last record), brought into the system's
// form by SystemText. A failing read is reported with `name` (error flag
// set): false. Writes nothing else to the screen, so that a program other
// than the entry dialog can read files as LESE does.
bool LoadExternalText(RecordFile& file, ExternalText& out);

// A text file as the system stores it. A text that is valid UTF-8 and holds a
// character beyond ASCII (a file written on a UTF-8 host) becomes code page
// 437, characters without a form there transliterated. A text whose bytes
// are all Windows-1252 and that holds German letters at their Windows-1252
// codes (\xE4 \xF6 \xFC \xC4 \xD6 \xDC \xDF) and none at their code page 437
// codes (\x84 \x94 \x81 \x8E \x99 \x9A \xE1) is taken as Windows-1252 and
// converted the same way. Any other text stays byte for byte as it is (code
// page 437 with umlauts is never valid UTF-8). Then a text that has line
// feeds and no CR at all gets CR LF line ends.
ExternalText SystemText(std::string text);

// Reads an external text one byte at a time and splits it into documents at
// the separator. Past its end the text reads as 0x1A.
//
// Backslashes right before a separator (one that holds no backslash itself)
// say what the separator is, so that every text can be written into a file
// and read back as it was (kvexport writes them so): after an odd number
// 2n+1 of them the separator is text, preceded by n backslashes; after an
// even number 2n (n at least 1) it ends the document, which ends with n-1
// backslashes. `\%%%%%` is the text `%%%%%`; without backslashes the
// separator ends the document as always.
class ExternalReader {
 public:
  ExternalReader(std::string_view text, std::string_view separator)
      : text_(text),
        separator_(separator),
        escapes_(!separator.empty() && separator.find('\\') == std::string_view::npos) {}

  // The next byte. Sets end of file and end of document at 0x1A (also past
  // the end), end of document after a separator (which is skipped and not
  // returned: the byte returned then has no meaning).
  uint8_t Next();

  bool end_of_file() const { return end_of_file_; }
  bool end_of_document() const { return end_of_document_; }
  void StartDocument() { end_of_document_ = false; }

 private:
  // At a backslash: a run of them before a separator is taken whole.
  void TakeBackslashes();

  std::string_view text_;
  std::string separator_;
  bool escapes_ = false;  // the separator can be written as text
  size_t pos_ = 0;
  bool end_of_file_ = false;
  bool end_of_document_ = false;
  // What a run of backslashes before a separator gives: bytes of text, then
  // perhaps the end of the document.
  std::string taken_;
  size_t taken_pos_ = 0;
  bool end_after_taken_ = false;
  size_t plain_until_ = 0;  // backslashes before here are plain text
};

}  // namespace kv::menu

#endif  // KV_MENU_EXTERNAL_FILES_H_
