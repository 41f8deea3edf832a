// One data disk's database files (ACCESS.KV0, DOC.KV0, TERM.KV0, DUMMY1.KV0,
// INV.KV0; layouts in db/database.h and db/index_format.h), the two headers
// read from them, the pending list, and the order in which what a program
// writes to them reaches the disk.
//
// The order: data is durable before anything that points to it is written.
// ACCESS.KV0 points into TERM.KV0 (the waiting texts) and DOC.KV0 (the
// records the free-record map gave them); Link() declares that, and from then
// on the host layer makes the texts and the map durable before any byte of
// ACCESS.KV0 reaches the host, also for a flush that a full buffer or the
// exit starts. WriteOut() is the commit point that states it: the texts,
// then the map, then the entries and their header.
//
// The handle reports nothing: every step answers a DiskStatus (the file by
// the name it was opened with, the record, the code), and the program decides
// what to show: the German programs Report() it (error flag, the read/write
// report), a batch tool writes its own line.
#ifndef KV_DB_DATA_DISK_H_
#define KV_DB_DATA_DISK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/database.h"
#include "db/pending_list.h"
#include "platform/record_file.h"
#include "platform/result.h"

namespace kv::db {

enum class DiskFile : uint8_t { kAccess, kDoc, kTerm, kDummy1, kIndex };

// The outcome of a step on a database file. ok(): nothing to tell.
struct DiskStatus {
  enum class Step : uint8_t {
    kNone,       // succeeded
    kOpen,       // the file could not be opened or created
    kReadWrite,  // a record read or write failed (kDamagedRecord: the file is damaged)
    kClose,      // the close failed
  };
  Step step = Step::kNone;
  std::string file;  // the name the file was opened with ("A:DOC.KV0")
  uint32_t record = 0;
  Result code = kOk;

  bool ok() const { return step == Step::kNone; }
  static DiskStatus Ok() { return {}; }
  static DiskStatus Of(Step step, const RecordFile& file, uint32_t record, Result code) {
    return {step, file.name(), record, code};
  }
};

// Shows a failed status the way the German programs do (the read/write,
// open or close report, error flag set). True when `status` is ok.
bool Report(const DiskStatus& status);

class DataDisk {
 public:
  enum class Mode : uint8_t {
    kReadOnly,      // never opened for writing (kvexport, kvcheck)
    kReadWrite,     // an existing file
    kOpenOrCreate,  // an existing file, or created with records 0..4 zero
  };

  // The files of drive `drive` ('A'..'P'); nothing is opened yet.
  explicit DataDisk(char drive);
  DataDisk(DataDisk&&) = default;
  DataDisk& operator=(DataDisk&&) = default;

  char drive() const { return drive_; }
  // Chooses the drive for a handle made before the disk was selected; the
  // files open stay as they are.
  void Select(char drive) { drive_ = drive; }
  // The name a file is opened with ("A:TERM.KV0"); once open, file(f).name().
  // Returned const, so that it cannot be assigned to as if it were a field.
  const std::string NameOf(DiskFile f) const;

  // Opens `f` unless it is open, with the record size of its format. Link()
  // follows for the files open.
  DiskStatus Open(DiskFile f, Mode mode);
  // An open file whose length is not a whole number of records has lost
  // data: kDamagedRecord at its last record. (A rescue of the texts reads
  // such a file all the same.)
  DiskStatus CheckWholeRecords(DiskFile f) const;
  bool IsOpen(DiskFile f) const { return file(f).IsOpen(); }
  RecordFile& file(DiskFile f) { return files_[static_cast<size_t>(f)]; }
  const RecordFile& file(DiskFile f) const { return files_[static_cast<size_t>(f)]; }
  RecordFile& access() { return file(DiskFile::kAccess); }
  RecordFile& doc() { return file(DiskFile::kDoc); }
  RecordFile& term() { return file(DiskFile::kTerm); }
  RecordFile& dummy1() { return file(DiskFile::kDummy1); }
  RecordFile& index() { return file(DiskFile::kIndex); }

  // Record 0 of ACCESS.KV0 and record 1 of DOC.KV0, as read and to be written.
  AccessRecord& access_header() { return access_header_; }
  Block& doc_header() { return doc_header_; }
  DiskStatus ReadAccessHeader();
  DiskStatus WriteAccessHeader();
  DiskStatus ReadDocHeader();
  DiskStatus WriteDocHeader();

  // A walk over the pending list the ACCESS header counts.
  PendingWalk Pending(PendingWalk::Order order, size_t most = SIZE_MAX);
  // Puts into `record` the list record that entry `k` goes into when it is
  // added at the end of the list: zero-filled when k is the first entry of
  // its record, otherwise read, unless `loaded` (the list record `record`
  // holds already, 0 for none) is that record.
  DiskStatus LoadAppendRecord(uint16_t k, AccessRecord& record, uint32_t loaded = 0);
  // Writes list record `number` (before the header that counts its entries).
  DiskStatus WriteListRecord(uint32_t number, const AccessRecord& record);

  // Declares for the files open that ACCESS.KV0 points into TERM.KV0 and
  // DOC.KV0 (DUMMY1.KV0 is never read: nothing points into it). Open()
  // calls it; a program that writes ACCESS.KV0 before its texts are durable
  // elsewhere has no reason to call it again.
  void Link();
  // The commit point of an entry dialog or a copy: the texts (TERM.KV0,
  // DUMMY1.KV0) and the map (DOC.KV0) written to the host, made durable
  // when `durable` (DUMMY1.KV0 only then; a file only read is left as it
  // is), and the entries (ACCESS.KV0) made durable after them: its list
  // records, then its header (nothing when all of it is durable already).
  DiskStatus WriteOut(bool durable);

  // Flushes and closes `f` when it is open.
  DiskStatus Close(DiskFile f);

 private:
  char drive_;
  std::array<RecordFile, 5> files_;
  AccessRecord access_header_{};
  Block doc_header_{};
};

}  // namespace kv::db

#endif  // KV_DB_DATA_DISK_H_
