/*
 * Each file operation branches on in_memory_: the disk side hands over to the record file, the
 * memory side imitates it with a vector and the flags exists_ and open_. KeepInMemory() belongs
 * before the first Create(), since it moves nothing over from the disk.
 */
#include "update/sort_work_file.h"

#include "platform/directory.h"

namespace kv {

void SortWorkFile::KeepInMemory(uint32_t most_records) {
  in_memory_ = true;
  records_.reserve(most_records);
}

Result SortWorkFile::Create() {
  if (!in_memory_) return disk_.Create(name_, kWordRecordSize);
  records_.clear();  // keeps the room
  exists_ = true;
  open_ = true;
  return kOk;
}

Result SortWorkFile::CreateOver() {
  if (!in_memory_) return disk_.CreateOver(name_, kWordRecordSize);
  return Create();
}

Result SortWorkFile::Open() {
  if (!in_memory_) return disk_.Open(name_, kWordRecordSize);
  // exists_ outlives Close(), so a file written and closed opens again with its records.
  open_ = exists_;
  return exists_ ? kOk : kFailed;
}

Result SortWorkFile::Close() {
  if (!in_memory_) return disk_.Close();
  const bool was_open = open_;
  open_ = false;
  return was_open ? kOk : kFailed;
}

Result SortWorkFile::Read(uint32_t record, WordRecord& out) {
  if (!in_memory_) return disk_.Read(record, out.bytes);
  if (!open_) return kNotOpen;
  if (record >= records_.size()) return kEndOfFile;
  out = records_[record];
  return kOk;
}

Result SortWorkFile::Write(uint32_t record, const WordRecord& r) {
  if (!in_memory_) return disk_.Write(record, r.bytes);
  if (!open_) return kNotOpen;
  if (record == records_.size()) {
    records_.push_back(r);
  } else {
    // Writing record 5 to a file of 3 resizes it to 6; records 3 and 4 come out as zero bytes.
    if (record > records_.size()) records_.resize(record + 1);  // the gap reads as zeros
    records_[record] = r;
  }
  return kOk;
}

Result SortWorkFile::Delete() {
  if (!in_memory_) return DeleteFile(name_);
  const bool existed = exists_;
  records_.clear();
  exists_ = false;
  open_ = false;
  const Result host = DeleteFile(name_);
  // The host's result counts only when no file existed in memory; otherwise a missing host file is
  // no failure.
  return existed ? kOk : host;
}

std::optional<uint32_t> SortWorkFile::SizeInRecords() const {
  if (!in_memory_) return disk_.SizeInRecords();
  if (!open_) return std::nullopt;
  return static_cast<uint32_t>(records_.size());
}

}  // namespace kv
