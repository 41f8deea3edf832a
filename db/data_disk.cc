/*
 * Opens a disk's database files by slot, moves their header records between file and memory, and
 * orders their writes, syncs and renames so that an interrupted step can be picked up again. File
 * steps answer a DiskStatus, and a sequence stops at its first failure; Report turns that status
 * into messages. The two header buffers are shared state: the list walk, the index restore and
 * both commit methods work on what was last read or set there, so the headers must be read first.
 * An update run goes through DropPreviousIndex, OpenHeldDoc, InstallNewIndex and CommitUpdate,
 * while FinishUpdateCommit completes a commit that was cut off.
 */
#include "db/data_disk.h"

#include "common/command.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/index_format.h"
#include "platform/directory.h"
#include "platform/durability.h"

namespace kv::db {
namespace {

// Indexed by DiskFile, so the order must follow the enum: DUMMY2.KV0 sits in the slot of
// kPreviousIndex, NEWACC.KV0 in the last.
constexpr std::array<std::string_view, kDiskFiles> kNames = {
    kAccessFile, kDocFile,      kTermFile,   kDummy1File,
    kIndexFile,  kNewIndexFile, kDummy2File, kNewAccessFile};
// Parallel to kNames. A size in the wrong slot would open the file with the wrong record length
// and shift its records.
constexpr std::array<uint32_t, kDiskFiles> kRecordSizes = {
    kAccessRecordSize, kBlockSize,      kBlockSize,      kBlockSize,
    kIndexBlockSize,   kIndexBlockSize, kIndexBlockSize, kAccessRecordSize};

using Step = DiskStatus::Step;

DiskStatus Checked(Step step, const RecordFile& file, uint32_t record, Result r) {
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(step, file, record, r);
}

}  // namespace

DiskStatus DiskStatus::Then(DiskStatus first, DiskStatus later) {
  if (first.ok()) return later;
  // `later` is nested whole, with failures of its own still inside it, which is why Report calls
  // itself on the entries.
  if (!later.ok()) first.then.push_back(std::move(later));
  return first;
}

bool Report(const DiskStatus& status) {
  switch (status.step) {
    case Step::kNone:
      return true;
    case Step::kOpen:
      ShowFileError(msg::kOpenError, status.file, status.code);
      break;
    case Step::kReadWrite:
      ShowFileError(msg::kReadWriteError, status.file, status.code);
      break;
    case Step::kClose:
      ShowFileError(msg::kCloseError, status.file, status.code);
      break;
    case Step::kRename:
      Write(msg::kOpenError);
      WriteLine(status.file);
      ErrorPause();
      break;
  }
  for (const DiskStatus& later : status.then) Report(later);
  return false;
}

DataDisk::DataDisk(char drive) : drive_(drive) {}

const std::string DataDisk::NameOf(DiskFile f) const {
  return DriveName(drive_, kNames[static_cast<size_t>(f)]);
}

DiskStatus DataDisk::Open(DiskFile f, Mode mode) {
  RecordFile& file = this->file(f);
  // A file already open keeps the mode it was opened with; `mode` has no effect then.
  if (file.IsOpen()) return DiskStatus::Ok();
  const std::string name = NameOf(f);
  const uint32_t size = kRecordSizes[static_cast<size_t>(f)];
  Result r = kOk;
  bool created = false;
  switch (mode) {
    case Mode::kReadOnly:
      r = file.OpenReadOnly(name, size);
      break;
    case Mode::kReadWrite:
      r = file.Open(name, size);
      break;
    case Mode::kOpenOrCreate:
      // Asked before the file is touched, because afterwards an existing file and a new one look
      // alike, and zeroing records 0..4 of an existing one would destroy its headers.
      created = !FileExists(name);
      r = created ? file.Create(name, size) : file.Open(name, size);
      break;
    case Mode::kCreate:
      created = true;
      r = file.Create(name, size);
      break;
    // `created` stays false here, so the file starts without the zero records.
    case Mode::kCreateOver:
      r = file.CreateOver(name, size);
      break;
  }
  if (r != kOk) return DiskStatus::Of(Step::kOpen, file, 0, r);
  if (created) {
    // Sized for an index block and cut to the file's own record size below. DOC.KV0, for example,
    // gets five writes of 256 bytes, 1280 bytes in all.
    const std::array<uint8_t, kIndexBlockSize> zero{};
    for (uint32_t n = 0; n < kFirstDataRecord; ++n) {
      if (const Result w = file.Write(n, std::span(zero).first(size)); w != kOk) {
        return DiskStatus::Of(Step::kReadWrite, file, n, w);
      }
    }
  }
  // The pending list's records point at nothing in ACCESS.KV0; its header
  // counts them.
  if (f == DiskFile::kAccess) file.CountedByHead();
  // Repeated after each successful open, since the files may be opened in any order and a link
  // needs both of its ends open.
  Link();
  return DiskStatus::Ok();
}

DiskStatus DataDisk::CheckWholeRecords(DiskFile f) const {
  const RecordFile& file = this->file(f);
  if (!file.IsOpen() || file.WholeRecords()) return DiskStatus::Ok();
  // Counts from 0, so the last record is the size less one; when the size can't be told, 1 stands
  // in and record 0 is named.
  return DiskStatus::Of(Step::kReadWrite, file, file.SizeInRecords().value_or(1) - 1,
                        kDamagedRecord);
}

DiskStatus DataDisk::ReadAccessHeader() {
  const Result r = access().Read(0, access_header_);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, access(), 0, r);
}

DiskStatus DataDisk::WriteAccessHeader() {
  const Result r = access().Write(0, access_header_);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, access(), 0, r);
}

DiskStatus DataDisk::ReadDocHeader() {
  const Result r = doc().Read(kHeaderRecord, doc_header_);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, doc(), kHeaderRecord, r);
}

DiskStatus DataDisk::WriteDocHeader() {
  const Result r = doc().Write(kHeaderRecord, doc_header_);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, doc(), kHeaderRecord, r);
}

// The length comes from the header in memory, so ReadAccessHeader must come first, and a count
// changed there but not yet written already applies.
PendingWalk DataDisk::Pending(PendingWalk::Order order, size_t most) {
  return PendingWalk(access(), PendingCount(access_header_), order, most);
}

DiskStatus DataDisk::LoadAppendRecord(uint16_t k, AccessRecord& record, uint32_t loaded) {
  const PendingLocation at = LocatePending(k);
  // Offset 0 means a record not begun yet, which may lie past the end of the file and must not be
  // read. Entry 65 gives record 2, offset 0, and is zero-filled; entry 66 gives record 2, offset
  // 8, and needs what entry 65 left there.
  if (at.offset == 0) {
    record.fill(0);
    return DiskStatus::Ok();
  }
  if (loaded == at.record) return DiskStatus::Ok();
  const Result r = access().Read(at.record, record);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, access(), at.record, r);
}

DiskStatus DataDisk::WriteListRecord(uint32_t number, const AccessRecord& record) {
  const Result r = access().Write(number, record);
  return r == kOk ? DiskStatus::Ok() : DiskStatus::Of(Step::kReadWrite, access(), number, r);
}

void DataDisk::Link() {
  if (!access().IsOpen()) return;
  if (term().IsOpen()) access().PointsInto(term());
  if (doc().IsOpen()) access().PointsInto(doc());
}

DiskStatus DataDisk::WriteOut(bool durable) {
  // ACCESS.KV0 is left out of this loop and follows below, because its entries point into the
  // texts and the map.
  for (RecordFile* f : {&term(), &dummy1(), &doc()}) {
    if (!f->IsOpen() || (durable && !f->Undurable())) continue;  // a file only read
    if (const Result r = durable ? f->Sync() : f->Flush(); r != kOk) {
      return DiskStatus::Of(Step::kReadWrite, *f, 0, r);
    }
  }
  // Made durable even when `durable` is false; the flag governs just the three files above.
  if (access().Undurable()) {
    if (const Result r = access().Sync(); r != kOk) {
      return DiskStatus::Of(Step::kReadWrite, access(), 0, r);
    }
  }
  return DiskStatus::Ok();
}

DiskStatus DataDisk::Sync(DiskFile f) {
  return Checked(Step::kReadWrite, file(f), 0, file(f).Sync());
}

DiskStatus DataDisk::Close(DiskFile f) {
  RecordFile& file = this->file(f);
  if (!file.IsOpen()) return DiskStatus::Ok();
  // Only kFailed is told as a failed close; other codes count as closed.
  const Result r = file.Close();
  return r == kFailed ? DiskStatus::Of(Step::kClose, file, 0, r) : DiskStatus::Ok();
}

bool DataDisk::Exists(DiskFile f) const { return FileExists(NameOf(f)); }

void DataDisk::Remove(DiskFile f) { DeleteFile(NameOf(f)); }

void DataDisk::DropPreviousIndex() {
  const std::string previous = NameOf(DiskFile::kPreviousIndex);
  // An indexed maximum of 0 means no index was built yet, so a missing INV.KV0 is then normal. The
  // test uses doc_header_, which must have been read before.
  if (!Exists(DiskFile::kIndex) && FileExists(previous) && IndexedMax(doc_header_) > 0 &&
      RenameFile(previous, NameOf(DiskFile::kIndex)) == kOk) {
    return;
  }
  if (RenameFile(previous, NameOf(DiskFile::kNewIndex)) != kOk) DeleteFile(previous);
}

DiskStatus DataDisk::InstallNewIndex() {
  // Does nothing when the run still has the file open; otherwise it is reopened so that there is
  // something to sync.
  if (DiskStatus s = Open(DiskFile::kNewIndex, Mode::kReadWrite); !s.ok()) return s;
  DiskStatus synced = Sync(DiskFile::kNewIndex);
  // The close runs even after a failed sync, and both failures are kept, the sync's first.
  if (DiskStatus s = DiskStatus::Then(std::move(synced), Close(DiskFile::kNewIndex)); !s.ok()) {
    return s;
  }
  const std::string index = NameOf(DiskFile::kIndex);
  const std::string fresh = NameOf(DiskFile::kNewIndex);
  const std::string previous = NameOf(DiskFile::kPreviousIndex);
  // Remembered now, because after the first rename the disk no longer shows whether there was an
  // index to give back.
  const bool had_index = FileExists(index);
  if (had_index && RenameFile(index, previous) != kOk)
    return {Step::kRename, index, 0, kFailed, {}};
  if (RenameFile(fresh, index) != kOk) {
    if (had_index) RenameFile(previous, index);
    return {Step::kRename, fresh, 0, kFailed, {}};
  }
  // Both renames have taken place by now, so a failure here leaves the new index under the name
  // INV.KV0.
  if (const Result r = SyncFolderOf(index); r != kOk) return {Step::kReadWrite, index, 0, r, {}};
  return DiskStatus::Ok();
}

DiskStatus DataDisk::OpenHeldDoc() {
  const DiskStatus s = Open(DiskFile::kDoc, Mode::kReadWrite);
  if (s.ok()) doc().HoldWrites();
  return s;
}

// Builds the replacement under its own name, so ACCESS.KV0 stays untouched until the rename. The
// header in memory is its one record and must therefore hold the count to commit already; the old
// list records go with the old file. ACCESS.KV0 is closed before its name is taken and stays
// closed on success, so the caller has to open it again.
DiskStatus DataDisk::StartAccessAfresh() {
  RecordFile& fresh = file(DiskFile::kNewAccess);
  const std::string access_name = NameOf(DiskFile::kAccess);
  const std::string fresh_name = NameOf(DiskFile::kNewAccess);
  DiskStatus s = Checked(Step::kOpen, fresh, 0, fresh.Create(fresh_name, kAccessRecordSize));
  if (s.ok()) s = Checked(Step::kReadWrite, fresh, 0, fresh.Write(0, access_header_));
  if (s.ok()) s = Sync(DiskFile::kNewAccess);
  if (s.ok()) s = Close(DiskFile::kNewAccess);
  if (s.ok()) s = Close(DiskFile::kAccess);
  if (s.ok() && RenameFile(fresh_name, access_name) != kOk) {
    s = {Step::kRename, fresh_name, 0, kFailed, {}};
  }
  if (s.ok()) {
    if (const Result r = SyncFolderOf(access_name); r != kOk) {
      s = {Step::kReadWrite, access_name, 0, r, {}};
    }
  }
  // After a successful rename the fresh name is gone, so a failed folder sync leaves nothing here
  // to delete and the new ACCESS.KV0 stays.
  if (!s.ok()) {
    if (fresh.IsOpen()) fresh.Close();  // the failure is told already
    DeleteFile(fresh_name);
  }
  return s;
}

DiskStatus DataDisk::CommitUpdate(uint16_t searchable, bool afresh) {
  if (DiskStatus s = Sync(DiskFile::kDoc); !s.ok()) return s;
  // Travels in the same header write that commits the list. With `searchable` 120 the field holds
  // 121 until the database header is durable, then 0.
  SetCountToCommit(access_header_, searchable);
  if (afresh) {
    if (DiskStatus s = StartAccessAfresh(); !s.ok()) return s;
  } else {
    if (DiskStatus s = WriteAccessHeader(); !s.ok()) return s;
    if (DiskStatus s = Sync(DiskFile::kAccess); !s.ok()) return s;
  }
  // Must follow the durable ACCESS header: if the run stops between the two, the count waiting
  // there lets FinishUpdateCommit redo this step.
  if (DiskStatus s = WriteDocHeader(); !s.ok()) return s;
  if (DiskStatus s = Sync(DiskFile::kDoc); !s.ok()) return s;
  SetCountToCommit(access_header_, std::nullopt);
  // Needed after StartAccessAfresh, which closed the file; after the write in place it is still
  // open and this does nothing.
  if (DiskStatus s = Open(DiskFile::kAccess, Mode::kReadWrite); !s.ok()) return s;
  return WriteAccessHeader();
}

DiskStatus DataDisk::FinishUpdateCommit() {
  const std::optional<uint16_t> count = CountToCommit(access_header_);
  if (!count) return DiskStatus::Ok();
  // Decides whether DOC.KV0 is closed again below, so that a caller who had it open keeps it.
  const bool was_open = doc().IsOpen();
  if (DiskStatus s = Open(DiskFile::kDoc, Mode::kReadWrite); !s.ok()) return s;
  DiskStatus s = ReadDocHeader();
  if (s.ok()) {
    // These are fixed values, not increments, so repeating the step after another interruption
    // gives the same header.
    SetSearchableCount(doc_header_, *count);
    SetIndexedMax(doc_header_, DocLast(access_header_));
    // Follows SetIndexedMax, as the copy is taken from the value just set.
    SetIndexedMaxCopy(doc_header_, IndexedMax(doc_header_));
    SetUpdateFieldCopy(doc_header_, UpdateField(doc_header_));
    s = WriteDocHeader();
    if (s.ok()) s = Sync(DiskFile::kDoc);
  }
  if (!was_open) s = DiskStatus::Then(std::move(s), Close(DiskFile::kDoc));
  // Returning before the count is cleared leaves it in ACCESS.KV0, and the next start tries again.
  if (!s.ok()) return s;
  SetCountToCommit(access_header_, std::nullopt);
  return WriteAccessHeader();
}

}  // namespace kv::db
