// LESE's files: the i-th file that matches a name pattern, and the byte
// reader that splits an external file into documents.
#ifndef KV_MENU_EXTERNAL_FILES_H_
#define KV_MENU_EXTERNAL_FILES_H_

#include <array>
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

// Reads an external file (128-byte records) one byte at a time, keeping the
// record after the current one read ahead so that a document separator can
// run on into it. The file ends at the first 0x1A or at its end (a read past
// the last record: the rest reads as 0x1A). Any other failing read is
// reported with `name` (error flag set) and ends the file at once: failed()
// then tells the caller that the document being read is incomplete.
class ExternalReader {
 public:
  // Reads record 0 into the read-ahead record.
  ExternalReader(RecordFile& file, std::string_view separator, std::string_view name = {});

  // The next byte. Sets end of file and end of document at 0x1A, end of
  // document after a separator (which is skipped and not returned: the byte
  // returned then has no meaning).
  uint8_t Next();

  bool end_of_file() const { return end_of_file_; }
  bool end_of_document() const { return end_of_document_; }
  bool failed() const { return failed_; }
  void StartDocument() { end_of_document_ = false; }

 private:
  void ReadAhead();
  uint8_t At(size_t pos) const;

  RecordFile& file_;
  std::string separator_;
  std::string name_;
  std::array<uint8_t, 2 * db::kWorkRecordSize> window_{};  // current, read-ahead
  uint32_t next_record_ = 0;
  size_t pos_ = db::kWorkRecordSize;
  bool read_failed_ = false;
  bool end_of_file_ = false;
  bool end_of_document_ = false;
  bool failed_ = false;
};

}  // namespace kv::menu

#endif  // KV_MENU_EXTERNAL_FILES_H_
