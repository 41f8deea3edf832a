#include "db/data_disk.h"

#include "common/command.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "db/index_format.h"

namespace kv::db {
namespace {

constexpr std::array<std::string_view, 5> kNames = {kAccessFile, kDocFile, kTermFile, kDummy1File,
                                                    kIndexFile};
constexpr std::array<uint32_t, 5> kRecordSizes = {kAccessRecordSize, kBlockSize, kBlockSize,
                                                  kBlockSize, kIndexBlockSize};

using Step = DiskStatus::Step;

}  // namespace

bool Report(const DiskStatus& status) {
  switch (status.step) {
    case Step::kNone:
      return true;
    case Step::kOpen:
      ShowFileError(msg::kOpenError, status.file, status.code);
      return false;
    case Step::kReadWrite:
      ShowFileError(msg::kReadWriteError, status.file, status.code);
      return false;
    case Step::kClose:
      ShowFileError(msg::kCloseError, status.file, status.code);
      return false;
  }
  return false;
}

DataDisk::DataDisk(char drive) : drive_(drive) {}

const std::string DataDisk::NameOf(DiskFile f) const {
  return DriveName(drive_, kNames[static_cast<size_t>(f)]);
}

DiskStatus DataDisk::Open(DiskFile f, Mode mode) {
  RecordFile& file = this->file(f);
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
      created = !FileExists(name);
      r = created ? file.Create(name, size) : file.Open(name, size);
      break;
  }
  if (r != kOk) return DiskStatus::Of(Step::kOpen, file, 0, r);
  if (created) {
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
  Link();
  return DiskStatus::Ok();
}

DiskStatus DataDisk::CheckWholeRecords(DiskFile f) const {
  const RecordFile& file = this->file(f);
  if (!file.IsOpen() || file.WholeRecords()) return DiskStatus::Ok();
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

PendingWalk DataDisk::Pending(PendingWalk::Order order, size_t most) {
  return PendingWalk(access(), PendingCount(access_header_), order, most);
}

DiskStatus DataDisk::LoadAppendRecord(uint16_t k, AccessRecord& record, uint32_t loaded) {
  const PendingLocation at = LocatePending(k);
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
  for (RecordFile* f : {&term(), &dummy1(), &doc()}) {
    if (!f->IsOpen() || (durable && !f->Undurable())) continue;  // a file only read
    if (const Result r = durable ? f->Sync() : f->Flush(); r != kOk) {
      return DiskStatus::Of(Step::kReadWrite, *f, 0, r);
    }
  }
  if (access().Undurable()) {
    if (const Result r = access().Sync(); r != kOk) {
      return DiskStatus::Of(Step::kReadWrite, access(), 0, r);
    }
  }
  return DiskStatus::Ok();
}

DiskStatus DataDisk::Close(DiskFile f) {
  RecordFile& file = this->file(f);
  if (!file.IsOpen()) return DiskStatus::Ok();
  const Result r = file.Close();
  return r == kFailed ? DiskStatus::Of(Step::kClose, file, 0, r) : DiskStatus::Ok();
}

}  // namespace kv::db
