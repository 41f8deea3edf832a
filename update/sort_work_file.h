// A file of word records for the sort of phase 2: on the disk, a record file
// of 24-byte records; or, for a sort small enough, the same records kept in
// memory, so that the work files of a short sort cost the disk nothing.
//
// Both places behave alike: records by number from 0, Create() empties the
// file, a record written reads back, a read past the last record gives
// kEndOfFile, a write past the end extends the file (a gap reads as zeros),
// Open() of a file never created fails with 255. A file in memory takes no
// host file step at all (no fault can be injected into it) and never appears
// on the disk; its records live until the next Create() or Delete().
#ifndef KV_UPDATE_SORT_WORK_FILE_H_
#define KV_UPDATE_SORT_WORK_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/record_file.h"
#include "platform/result.h"
#include "update/word_record.h"

namespace kv {

class SortWorkFile {
 public:
  explicit SortWorkFile(std::string name = "") : name_(std::move(name)) {}

  // From now on the file lives in memory; room for `most_records` records is
  // set aside once (it grows past that if needed). Only while closed.
  void KeepInMemory(uint32_t most_records);
  bool in_memory() const { return in_memory_; }

  // The system name ("A:QJSORT1.KV0"), also for the reports of the checks.
  const std::string& name() const { return name_; }
  bool IsOpen() const { return in_memory_ ? open_ : disk_.IsOpen(); }

  // Creates the file empty, replacing what it held. 255 on failure.
  Result Create();
  // As Create, but on the disk the old file's blocks are kept and written
  // over (RecordFile::CreateOver).
  Result CreateOver();
  // Opens the file as it stands. 255 when it does not exist.
  Result Open();
  // 255 when nothing was open or the close failed.
  Result Close();
  Result Read(uint32_t record, WordRecord& out);
  Result Write(uint32_t record, const WordRecord& r);
  // Deletes the closed file; in memory the records go, and a host
  // file of the name (left by a run that was ended before it could delete
  // it) is deleted too. 255 when there was no file to delete.
  Result Delete();
  // The size of the file in records, a partial last record counted as one.
  std::optional<uint32_t> SizeInRecords() const;

 private:
  std::string name_;
  bool in_memory_ = false;
  RecordFile disk_;
  // In memory: whether the file exists and is open, and its records.
  bool exists_ = false;
  bool open_ = false;
  std::vector<WordRecord> records_;
};

}  // namespace kv

#endif  // KV_UPDATE_SORT_WORK_FILE_H_
