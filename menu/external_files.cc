/*
 * Finds external files by pattern, brings their text into the system's code page and line ends,
 * and splits it into documents. A file name found here has a fixed 14-character layout, which
 * IsSystemFile cuts up by position. Loading reads a whole file into memory up to its first end
 * mark and then converts it once. ExternalReader afterwards walks over that text without copying
 * it, so the text must outlive the reader. Its caller clears the end-of-document mark with
 * StartDocument before going on to the next document.
 */
#include "menu/external_files.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "common/command.h"
#include "common/config.h"
#include "common/file_checks.h"
#include "platform/codepage.h"
#include "platform/directory.h"

namespace kv::menu {
namespace {

// A name or extension part as a blank-filled field; a final "*" fills the
// field with "?" first. The part counts with its "*": a longer one matches no
// file.
std::optional<std::string> Field(std::string_view part, size_t width) {
  if (part.size() > width) return std::nullopt;
  std::string field(width, ' ');
  if (!part.empty() && part.back() == '*') {
    field.assign(width, '?');
    part.remove_suffix(1);
  }
  std::copy(part.begin(), part.end(), field.begin());
  return field;
}

}  // namespace

std::optional<std::string> FindExternalFile(std::string_view pattern, size_t i) {
  char drive = Disk().drive;
  const size_t colon = pattern.find(':');
  if (colon != std::string_view::npos) {
    // A colon is valid only directly after one drive letter, so ":X" and "AB:X" find nothing.
    // Lower-case letters fail the range test below.
    if (colon != 1) return std::nullopt;
    drive = pattern[0];
    pattern.remove_prefix(2);
  }
  if (drive < 'A' || drive > 'P') return std::nullopt;

  const size_t point = pattern.find('.');
  // Without a point, substr takes the whole rest as the name, and the extension becomes a field of
  // three blanks.
  const std::string_view name = pattern.substr(0, point);
  const std::string_view ext =
      point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
  const std::optional<std::string> name8 = Field(name, 8);
  const std::optional<std::string> ext3 = Field(ext, 3);
  if (!name8 || !ext3) return std::nullopt;

  const std::optional<std::string> found = SearchDirectory(drive, *name8, *ext3, i);
  if (!found) return std::nullopt;
  const size_t found_point = found->find('.');
  std::string base = found->substr(0, found_point);
  std::string extension = found_point == std::string::npos ? "" : found->substr(found_point + 1);
  // Padding gives the fixed layout of 2 + 8 + 1 + 3 characters: BRIEF.TXT on A becomes "A:BRIEF
  // .TXT".
  base.resize(8, ' ');
  extension.resize(3, ' ');
  return std::string{drive, ':'} + base + "." + extension;
}

namespace {

std::string_view Trimmed(std::string_view field) {
  const size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

}  // namespace

bool IsSystemFile(std::string_view name14) {
  if (name14.size() != 14) return false;
  const std::string_view name = Trimmed(name14.substr(2, 8));
  const std::string_view ext = Trimmed(name14.substr(11, 3));
  if (ext == "KV0") return true;
  std::string work_ext = Config().WorkExtension();
  // The configured extension is raised to capitals, while the file's name is compared as it
  // stands.
  for (char& c : work_ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != work_ext) return false;
  if (name == "STOPWORD" || name == "SYNONYM") return true;
  // Exactly one digit must follow: WORK3 is a work file, WORK and WORK12 are not.
  return name.size() == 5 && name.starts_with("WORK") && name[4] >= '0' && name[4] <= '9';
}

bool LoadExternalText(RecordFile& file, ExternalText& out) {
  std::string raw;
  db::WorkRecord record;
  for (uint32_t n = 0;; ++n) {
    const Result code = file.Read(n, record);
    // Reading past the last record is the normal end for a text without an end mark, so it is not
    // reported. An empty file thus loads as an empty, blank text.
    if (code == kEndOfFile) break;
    if (code != kOk) {
      CheckReadWrite(file, code);
      return false;
    }
    const auto end = std::ranges::find(record, db::kTextEnd);
    raw.append(record.begin(), end);
    if (end != record.end()) break;
  }
  out = SystemText(std::move(raw));
  return true;
}

namespace {

bool HoldsAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// German letters (a, o, u umlaut, their capitals, sharp s) in each code page.
constexpr std::string_view kWindows1252Letters = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
constexpr std::string_view kCp437Letters = "\x84\x94\x81\x8E\x99\x9A\xE1";

// One byte from the code page 437 set is enough to reject Windows-1252, so a text with letters
// from both sets is left unconverted.
bool LooksWindows1252(std::string_view text) {
  return HoldsAny(text, kWindows1252Letters) && !HoldsAny(text, kCp437Letters) &&
         FitsWindows1252(text);
}

}  // namespace

ExternalText SystemText(std::string text) {
  ExternalText result;
  std::string out;
  if (IsUtf8Text(text)) {
    result.source = TextSource::kUtf8;
    out = Utf8ToCp437(text);
  } else if (LooksWindows1252(text)) {
    result.source = TextSource::kWindows1252;
    out = Windows1252ToCp437(text);
  } else {
    // The source must be decided before the move below, which may leave text empty.
    result.source = std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; })
                        ? TextSource::kAscii
                        : TextSource::kCp437;
    out = std::move(text);
  }
  result.blank = out.find_first_not_of(" \t\r\n") == std::string::npos;
  // One CR anywhere keeps the text as it is, even with mixed line ends. Otherwise "a\nb" becomes
  // "a\r\nb".
  if (out.find('\n') == std::string::npos || out.find('\r') != std::string::npos) {
    result.text = std::move(out);
    return result;
  }
  result.text.reserve(out.size() + out.size() / 16);
  for (const char c : out) {
    if (c == '\n') result.text.push_back('\r');
    result.text.push_back(c);
  }
  return result;
}

// Called by Next() when it has just consumed the first backslash of a run, hence the start at pos_
// - 1. The separator cannot be empty here, as escapes_ rules that out.
void ExternalReader::TakeBackslashes() {
  const size_t start = pos_ - 1;
  size_t end = pos_;
  while (end < text_.size() && text_[end] == '\\') ++end;
  if (!text_.substr(end).starts_with(separator_)) {
    // No separator follows, so the run is plain text. Noting its end spares Next() from scanning
    // the rest of the run again at each further backslash.
    plain_until_ = end;
    return;
  }
  const size_t run = end - start;
  // Three backslashes give one backslash and the separator as text. Two give no text and end the
  // document; four give one backslash and then the end.
  taken_.assign(run % 2 == 1 ? run / 2 : run / 2 - 1, '\\');
  if (run % 2 == 1) taken_ += separator_;
  end_after_taken_ = run % 2 == 0;
  taken_pos_ = 0;
  pos_ = end + separator_.size();
}

uint8_t ExternalReader::Next() {
  // Queued bytes go out first and are not examined again, so a separator queued as text cannot end
  // the document.
  if (taken_pos_ < taken_.size()) return static_cast<uint8_t>(taken_[taken_pos_++]);
  if (end_after_taken_) {
    end_after_taken_ = false;
    end_of_document_ = true;
    return '\\';
  }
  // The position does not move here, so further calls keep returning the end mark.
  if (pos_ >= text_.size()) {
    end_of_file_ = true;
    end_of_document_ = true;
    return db::kTextEnd;
  }
  const uint8_t c = static_cast<uint8_t>(text_[pos_++]);
  if (c == db::kTextEnd) {  // the text ends at its first 0x1A
    end_of_file_ = true;
    end_of_document_ = true;
    return c;
  }
  if (c == '\\' && escapes_ && pos_ > plain_until_) {
    TakeBackslashes();
    // After a run before a separator, pos_ lies beyond plain_until_, and the nested call finds a
    // queued byte or a pending end, so it goes one level deep. After a plain run the test fails
    // and the backslash itself is returned.
    if (pos_ > plain_until_) return Next();
    return c;
  }
  if (!separator_.empty() && c == static_cast<uint8_t>(separator_[0]) &&
      text_.substr(pos_ - 1).starts_with(separator_)) {
    end_of_document_ = true;
    // One byte of the separator is already consumed, so the rest is skipped and the next call
    // starts on the following document.
    pos_ += separator_.size() - 1;
  }
  return c;
}

}  // namespace kv::menu
