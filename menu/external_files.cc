#include "menu/external_files.h"

#include <algorithm>
#include <span>

#include "common/command.h"
#include "common/file_checks.h"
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
    if (colon != 1) return std::nullopt;
    drive = pattern[0];
    pattern.remove_prefix(2);
  }
  if (drive < 'A' || drive > 'P') return std::nullopt;

  const size_t point = pattern.find('.');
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
  base.resize(8, ' ');
  extension.resize(3, ' ');
  return std::string{drive, ':'} + base + "." + extension;
}

ExternalReader::ExternalReader(RecordFile& file, std::string_view separator, std::string_view name)
    : file_(file), separator_(separator), name_(name) {
  ReadAhead();
}

// A read past the end is how the file ends: the read-failed flag, no report.
// Any other failure is a host read error and must not pass for the end of the
// text.
void ExternalReader::ReadAhead() {
  std::span<uint8_t> ahead = std::span(window_).subspan(db::kWorkRecordSize);
  if (!read_failed_) {
    const Result code = file_.Read(next_record_, ahead);
    if (code == kOk) {
      ++next_record_;
      return;
    }
    if (code != kEndOfFile) {
      CheckReadWrite(name_, code);
      failed_ = true;
      end_of_file_ = true;
      end_of_document_ = true;
    }
  }
  read_failed_ = true;
  std::ranges::fill(ahead, db::kTextEnd);
}

uint8_t ExternalReader::At(size_t pos) const { return window_[pos]; }

uint8_t ExternalReader::Next() {
  if (failed_) return db::kTextEnd;
  if (pos_ >= db::kWorkRecordSize) {
    pos_ -= db::kWorkRecordSize;
    std::copy(window_.begin() + db::kWorkRecordSize, window_.end(), window_.begin());
    ReadAhead();
  }
  const uint8_t c = At(pos_++);
  if (c == db::kTextEnd) {
    end_of_file_ = true;
    end_of_document_ = true;
    return c;
  }
  if (!separator_.empty() && c == static_cast<uint8_t>(separator_[0])) {
    const size_t rest = separator_.size() - 1;
    // pos_ <= 128 here and the separator has at most 6 characters, so the
    // rest lies within the current and the read-ahead record.
    bool match = pos_ + rest <= window_.size();
    for (size_t k = 0; match && k < rest; ++k) {
      match = At(pos_ + k) == static_cast<uint8_t>(separator_[k + 1]);
    }
    if (match) {
      end_of_document_ = true;
      pos_ += rest;
    }
  }
  return c;
}

}  // namespace kv::menu
