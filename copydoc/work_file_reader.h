// The work file read one byte at a time in 128-byte records.
#ifndef KV_COPYDOC_WORK_FILE_READER_H_
#define KV_COPYDOC_WORK_FILE_READER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::copydoc {

class WorkFileReader {
 public:
  explicit WorkFileReader(RecordFile& file) : file_(file) {}

  // The next byte; nullopt once the text has ended (at the first 0x1A, which
  // is not returned, or after the last record) or after a reported read
  // error (error flag set).
  std::optional<uint8_t> Next();
  bool ended() const { return ended_; }

 private:
  RecordFile& file_;
  db::WorkRecord record_{};
  uint32_t next_record_ = 0;
  std::optional<uint32_t> records_;
  size_t pos_ = db::kWorkRecordSize;
  bool ended_ = false;
};

}  // namespace kv::copydoc

#endif  // KV_COPYDOC_WORK_FILE_READER_H_
