// KEYWORDS.KV0 as phase 1 writes it: word records appended in order.
#ifndef KV_UPDATE_WORD_FILE_H_
#define KV_UPDATE_WORD_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_file.h"
#include "update/word_record.h"

namespace kv {

class WordFile {
 public:
  explicit WordFile(std::string name) : name_(std::move(name)) {}

  // Creates the file anew, empty (CheckOpen). False after a reported failure.
  bool Create();
  // Appends `record` (CheckReadWrite). Once the error flag is set nothing
  // more is written, so that one failure gives one report.
  void Append(const WordRecord& record);
  // Closes (CheckClose) when open.
  void Close();
  // Closes, deletes and creates the file anew, empty: drops what was written.
  bool Restart();

  bool IsOpen() const { return file_.IsOpen(); }
  uint32_t records() const { return next_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  RecordFile file_;
  uint32_t next_ = 0;
};

}  // namespace kv

#endif  // KV_UPDATE_WORD_FILE_H_
