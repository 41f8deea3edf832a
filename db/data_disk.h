// One data disk's database files (ACCESS.KV0, DOC.KV0, TERM.KV0, DUMMY1.KV0,
// INV.KV0, and the update's NEWINV.KV0, DUMMY2.KV0 and NEWACC.KV0; layouts in
// db/database.h and db/index_format.h), the two headers read from them, the
// pending list, and the order in which what a program writes to them
// reaches the disk.
//
// The order: data is durable before anything that points to it is written.
// The index update's order lives here too: its new index durable before it
// takes the name INV.KV0, DOC.KV0's held writes (texts, chains and map, one
// redo file) durable before the ACCESS header takes the run's entries off
// the pending list, that header before the database header, and the texts
// emptied last (InstallNewIndex, OpenHeldDoc, CommitUpdate; the update
// empties the texts after it, as a caller that knows none refers to them).
//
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
#include <vector>

#include "db/database.h"
#include "db/pending_list.h"
#include "platform/record_file.h"
#include "platform/result.h"

namespace kv::db {

enum class DiskFile : uint8_t {
  kAccess,
  kDoc,
  kTerm,
  kDummy1,
  kIndex,
  kNewIndex,       // NEWINV.KV0: the index an update run builds
  kPreviousIndex,  // DUMMY2.KV0: the index before the last run's (only renamed)
  kNewAccess,      // NEWACC.KV0: a new ACCESS.KV0 before it takes the name
};
inline constexpr size_t kDiskFiles = 8;

// The outcome of a step on a database file. ok(): nothing to tell.
struct DiskStatus {
  enum class Step : uint8_t {
    kNone,       // succeeded
    kOpen,       // the file could not be opened or created
    kReadWrite,  // a record read or write failed (kDamagedRecord: the file is damaged)
    kClose,      // the close failed
    kRename,     // the file could not take its new name (no code shown)
  };
  Step step = Step::kNone;
  std::string file;  // the name the file was opened with ("A:DOC.KV0")
  uint32_t record = 0;
  Result code = kOk;
  // Failures met after this one by the same operation (a close that follows
  // a failed sync), shown after it.
  std::vector<DiskStatus> then;

  bool ok() const { return step == Step::kNone; }
  static DiskStatus Ok() { return {}; }
  static DiskStatus Of(Step step, const RecordFile& file, uint32_t record, Result code) {
    return {step, file.name(), record, code, {}};
  }
  // `first`, followed by `later` when both failed; otherwise whichever failed.
  static DiskStatus Then(DiskStatus first, DiskStatus later);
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
    kCreate,        // made anew, replacing one there, with records 0..4 zero
    kCreateOver,    // made anew, empty, over the disk blocks of one there
                    // (RecordFile::CreateOver)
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

  // Flushes and makes durable the open file `f`.
  DiskStatus Sync(DiskFile f);
  // Flushes and closes `f` when it is open.
  DiskStatus Close(DiskFile f);

  // Whether `f` is there on the drive; removes it (nothing told).
  bool Exists(DiskFile f) const;
  void Remove(DiskFile f);

  // ---- The index update --------------------------------------------------
  // Before a run builds its index: DUMMY2.KV0 goes, by taking the name
  // NEWINV.KV0 (whose blocks the run writes over; deleted when that fails).
  // Only when INV.KV0 is missing although the database has been indexed (the
  // DOC header, read, says so) is DUMMY2.KV0 the index to merge into: the
  // last run could neither install its new index nor put this one back, and
  // DUMMY2.KV0 becomes INV.KV0 again.
  void DropPreviousIndex();
  // NEWINV.KV0 made durable, INV.KV0 renamed DUMMY2.KV0 (when there),
  // NEWINV.KV0 renamed INV.KV0, and the names made durable. When the second
  // rename fails the previous index gets its name back, so that a rerun
  // merges into it rather than into no index at all.
  DiskStatus InstallNewIndex();
  // Opens DOC.KV0 with its writes held (RecordFile::HoldWrites) until
  // CommitUpdate: the texts, chains and free-record map of a run reach the
  // file as one, through its redo file, never as a mix.
  DiskStatus OpenHeldDoc();
  // The commit of an update run, in the order a kill or a power cut may cut
  // it off, stopping at the first failure: DOC.KV0's held writes durable;
  // the ACCESS header, holding `searchable` as the count to commit (the
  // number of documents the database header is to count), durable, written
  // in place, or when `afresh` as the only record of NEWACC.KV0, which
  // replaces ACCESS.KV0 by its name (so that ACCESS.KV0 is whole whichever
  // step fails: a failed fresh file is removed again); the database header
  // durable; the count to commit cleared in the ACCESS header (should that
  // write be lost, the next start writes the count into the database header
  // once more: FinishUpdateCommit).
  DiskStatus CommitUpdate(uint16_t searchable, bool afresh);
  // The end of an update's commit that a kill or a power cut cut off, as
  // whatever program starts next on the disk finishes it: when the ACCESS
  // header (open and read) holds a count to commit, that count and the index
  // fields of the end of an update go into the database header (read into
  // doc_header(); DOC.KV0 is opened for it and closed again unless it was
  // open), which is made durable; then the count to commit is cleared and
  // the ACCESS header written. No file step at all otherwise.
  DiskStatus FinishUpdateCommit();

 private:
  DiskStatus StartAccessAfresh();

  char drive_;
  std::array<RecordFile, kDiskFiles> files_;
  AccessRecord access_header_{};
  Block doc_header_{};
};

}  // namespace kv::db

#endif  // KV_DB_DATA_DISK_H_
