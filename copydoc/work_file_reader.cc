#include "copydoc/work_file_reader.h"

#include "common/file_checks.h"

namespace kv::copydoc {

std::optional<uint8_t> WorkFileReader::Next() {
  if (ended_) return std::nullopt;
  if (pos_ == db::kWorkRecordSize) {
    if (!records_) {
      // Without its size the file's end is unknown: a read error, not an
      // empty text.
      records_ = file_.SizeInRecords();
      if (!records_) {
        CheckReadWrite(file_, kNotOpen);
        ended_ = true;
        return std::nullopt;
      }
    }
    if (next_record_ >= *records_) {
      ended_ = true;
      return std::nullopt;
    }
    if (!CheckReadWrite(file_, file_.Read(next_record_, record_))) {
      ended_ = true;
      return std::nullopt;
    }
    ++next_record_;
    pos_ = 0;
  }
  const uint8_t c = record_[pos_++];
  if (c == db::kTextEnd) {
    ended_ = true;
    return std::nullopt;
  }
  return c;
}

}  // namespace kv::copydoc
