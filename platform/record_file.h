// Record files: fixed-size records read and written by number.
//
// A RecordFile is one open file with one record size (any size from 1 to
// 65535; the system uses 24, 32, 128, 256, 512 and 1280). Records count from 0.
// I/O is buffered: sequential record work costs no system call per record.
// Every write is in the host file when Close() returns, and handles on the
// same host file within one process share one buffer, so they always see each
// other's writes.
//
// Reading: a record wholly within the file is returned as it is; the last,
// partial record of a file whose length is not a multiple of the record size
// (a text file written by an editor) yields the bytes that are there with
// 0x1A filling the rest (result 0); a record wholly past the end gives
// kEndOfFile. Writing past the end extends the file (a gap reads as zeros).
// A write the disk has no room for fails at once with kWriteFailed (and
// TakeDiskFull() then tells that the disk is full).
//
// A file keeps the name it was last opened or created with (name()), also
// after a failed open and after Close(), so that every report about the file
// prints the name the file was asked for.
//
// The destructor closes an open file without reporting.
#ifndef KV_PLATFORM_RECORD_FILE_H_
#define KV_PLATFORM_RECORD_FILE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

class SharedFile;  // host file with its buffer; see shared_file.h

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Opens an existing file for reading and writing (for reading only when the
  // host does not allow writing; a write then fails with kWriteFailed).
  // 255 when it does not exist or cannot be opened. An open handle is closed first.
  Result Open(std::string_view name, uint32_t record_size);
  // Opens an existing file for reading only: every write through this handle
  // fails with kWriteFailed, and the host file is never opened for writing
  // by it. 255 as Open().
  Result OpenReadOnly(std::string_view name, uint32_t record_size);
  // Creates the file empty, replacing an existing one. 255 on failure.
  Result Create(std::string_view name, uint32_t record_size);
  // As Create, but an existing file's disk blocks are kept and overwritten
  // (see shared_file.h): for a work file made anew on every run from the
  // blocks of an old file, so that the disk neither frees nor allocates them.
  Result CreateOver(std::string_view name, uint32_t record_size);
  // Flushes and closes. 255 when the flush or close failed or nothing was open.
  Result Close();

  Result Read(uint32_t record, std::span<uint8_t> out);
  Result Write(uint32_t record, std::span<const uint8_t> in);
  // Writes the buffered records to the host file (what a kill of the
  // process then cannot lose); kWriteFailed when that failed.
  Result Flush();
  // Flushes the written records and makes them durable (see
  // platform/durability.h); kWriteFailed when that failed.
  Result Sync();
  // For a file written from start to end and synced when complete: the host
  // starts writing each part to the disk as it is flushed, so that Sync()
  // waits for the last part only. Changes nothing in what the file holds.
  void WriteBehind();
  // Until the next flush (Flush, Sync, Close or the exit), written records
  // stay in the buffer, however many; that flush makes them durable in a
  // redo file beside the file, then writes them and makes them durable, so
  // that a power cut leaves none of them or all: the next open of the file
  // for writing writes them again from the redo file when the cut came in
  // between.
  void HoldWrites();
  // This file's records point at records of `data` (both open): whatever
  // `data` holds written is made durable before any write of this file
  // reaches the host, for as long as both are open.
  void PointsInto(const RecordFile& data);
  // No record of this file points at another record of it: only the header
  // at its start (the first 512 bytes) counts and points at them (a list
  // whose header counts its entries). A flush then writes what extends the
  // file and what is rewritten in place with no barrier between the two,
  // and makes both durable before the head. For as long as the file is open.
  void CountedByHead();

  // Size of the file in records, a partial last record counted as one.
  std::optional<uint32_t> SizeInRecords() const;
  // Size of the file in bytes.
  std::optional<uint64_t> SizeInBytes() const;
  // True when the file's length is a whole number of records (false when
  // nothing is open).
  bool WholeRecords() const;

  // True when a write to the host file (through any handle on it) is not
  // yet durable: Sync() has something to do.
  bool Undurable() const;

  bool IsOpen() const { return file_ != nullptr; }
  uint32_t record_size() const { return record_size_; }
  // The system name given to the last Open or Create ("" before the first).
  const std::string& name() const { return name_; }

 private:
  // Lets go of the open file: closes it when this is its last handle.
  void Detach();
  enum class Mode { kOpen, kOpenReadOnly, kCreate, kCreateOver };
  Result Attach(std::string_view name, uint32_t record_size, Mode mode);

  std::shared_ptr<SharedFile> file_;
  uint32_t record_size_ = 0;
  bool read_only_ = false;
  std::string name_;
};

}  // namespace kv

#endif  // KV_PLATFORM_RECORD_FILE_H_
