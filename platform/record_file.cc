/*
 * Turns record numbers into byte offsets and passes the work to a SharedFile, which several
 * handles may hold at once. The open and create calls all go through Attach, which lets go of the
 * old file before it resolves the new name. The use count of the shared pointer decides how a
 * handle leaves: the last one closes the host file, an earlier one at most flushes it. File steps
 * ask TakeFault first, and a fault it returns becomes the step's result.
 */
#include "platform/record_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/durability.h"
#include "platform/fault.h"
#include "platform/host_path.h"
#include "platform/shared_file.h"

namespace kv {
namespace {
constexpr uint8_t kTextFill = 0x1A;
}  // namespace

RecordFile::~RecordFile() {
  if (file_ && file_.use_count() == 1) file_->CloseHost();
  file_.reset();
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : file_(std::move(other.file_)),
      record_size_(other.record_size_),
      read_only_(other.read_only_),
      name_(std::move(other.name_)) {
  // The moved shared pointer is already null; clearing the rest makes the source look like a
  // handle never opened.
  other.record_size_ = 0;
  other.name_.clear();
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  // Without this test a self-move would close the handle's own file.
  if (this != &other) {
    if (file_ && file_.use_count() == 1) file_->CloseHost();
    file_ = std::move(other.file_);
    record_size_ = other.record_size_;
    read_only_ = other.read_only_;
    name_ = std::move(other.name_);
    other.record_size_ = 0;
    other.name_.clear();
  }
  return *this;
}

// Other handles may still use the buffer, so it is closed only by the last one and otherwise just
// flushed. Neither result is reported.
void RecordFile::Detach() {
  if (!file_) return;
  if (file_.use_count() == 1)
    file_->CloseHost();
  else
    file_->Flush();
  file_.reset();
}

Result RecordFile::Attach(std::string_view name, uint32_t record_size, Mode mode) {
  Detach();
  const bool create = mode == Mode::kCreate || mode == Mode::kCreateOver;
  read_only_ = mode == Mode::kOpenReadOnly;
  // Set before the first step that can fail, so that name() gives the requested name after a
  // failure too.
  name_.assign(name);
  if (auto fault = TakeFault(create ? FileStep::kCreate : FileStep::kOpen)) return *fault;
  if (record_size == 0 || record_size > 65535) return kFailed;
  auto path = HostPath(name_);
  if (!path) return kFailed;
  switch (mode) {
    case Mode::kOpen:
    case Mode::kOpenReadOnly:
      file_ = SharedFile::OpenExisting(*path, read_only_);
      break;
    case Mode::kCreate:
      file_ = SharedFile::CreateEmpty(*path);
      break;
    case Mode::kCreateOver:
      file_ = SharedFile::CreateOver(*path);
      break;
  }
  if (!file_) return kFailed;
  record_size_ = record_size;
  return kOk;
}

Result RecordFile::Open(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, Mode::kOpen);
}

Result RecordFile::OpenReadOnly(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, Mode::kOpenReadOnly);
}

Result RecordFile::Create(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, Mode::kCreate);
}

Result RecordFile::CreateOver(std::string_view name, uint32_t record_size) {
  return Attach(name, record_size, Mode::kCreateOver);
}

void RecordFile::WriteBehind() {
  if (file_) file_->WriteBehind();
}

Result RecordFile::Close() {
  // Taken before the open check, so a fault is used up even when nothing is open. With a file
  // open, the close or flush still runs and the handle is released before the fault is returned.
  auto fault = TakeFault(FileStep::kClose);
  if (!file_) return fault ? *fault : kFailed;
  bool ok = file_.use_count() == 1 ? file_->CloseHost() : file_->Flush();
  file_.reset();
  if (fault) return *fault;
  return ok ? kOk : kFailed;
}

Result RecordFile::Read(uint32_t record, std::span<uint8_t> out) {
  if (auto fault = TakeFault(FileStep::kRead)) return *fault;
  if (!file_) return kNotOpen;
  // A shorter `out` gets only the start of the record. With 128-byte records in a 300-byte file,
  // record 2 starts at 256 and yields 44 bytes and 84 of fill; record 3 starts at 384 and is past
  // the end.
  size_t n = std::min<size_t>(out.size(), record_size_);
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (offset >= file_->size()) return kEndOfFile;
  int64_t got = file_->ReadAt(offset, out.first(n));
  if (got < 0) return kReadFailed;
  std::fill(out.begin() + got, out.begin() + static_cast<std::ptrdiff_t>(n), kTextFill);
  return kOk;
}

Result RecordFile::Write(uint32_t record, std::span<const uint8_t> in) {
  ForgetDiskFull();
  if (auto fault = TakeFault(FileStep::kWrite)) return *fault;
  if (!file_) return kNotOpen;
  if (read_only_) return kWriteFailed;
  // Widened before multiplying: record 40,000,000 of 128 bytes lies at 5,120,000,000, which 32
  // bits cannot hold.
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (in.size() >= record_size_) {
    return file_->WriteAt(offset, in.first(record_size_)) ? kOk : kWriteFailed;
  }
  // A short record is padded with zeros.
  static constexpr uint8_t kZeros[512] = {};
  if (!file_->WriteAt(offset, in)) return kWriteFailed;
  // For 100 bytes given to a 1280-byte record, zeros go out as 512 at 100, 512 at 612 and 156 at
  // 1124. A failure on the way leaves the earlier pieces written.
  for (uint32_t at = static_cast<uint32_t>(in.size()); at < record_size_;) {
    const uint32_t n = std::min<uint32_t>(record_size_ - at, sizeof kZeros);
    if (!file_->WriteAt(offset + at, std::span<const uint8_t>(kZeros, n))) return kWriteFailed;
    at += n;
  }
  return kOk;
}

std::optional<uint64_t> RecordFile::SizeInBytes() const {
  if (!file_) return std::nullopt;
  return file_->size();
}

void RecordFile::HoldWrites() {
  if (file_) file_->HoldWrites();
}

// The link joins the shared files, not the two handles; it is skipped without notice if either is
// closed.
void RecordFile::PointsInto(const RecordFile& data) {
  if (file_ && data.file_) file_->PointsInto(data.file_);
}

Result RecordFile::Flush() {
  if (!file_) return kNotOpen;
  return file_->Flush() ? kOk : kWriteFailed;
}

Result RecordFile::Sync() {
  if (!file_) return kNotOpen;
  return file_->Sync() ? kOk : kWriteFailed;
}

void RecordFile::CountedByHead() {
  if (file_) file_->CountedByHead();
}

bool RecordFile::Undurable() const { return file_ && file_->Undurable(); }

std::optional<uint32_t> RecordFile::SizeInRecords() const {
  if (!file_ || record_size_ == 0) return std::nullopt;
  // Rounds up: 300 bytes in 128-byte records give 427 / 128 = 3. Counts beyond 32 bits are capped
  // at UINT32_MAX.
  uint64_t records = (file_->size() + record_size_ - 1) / record_size_;
  return static_cast<uint32_t>(std::min<uint64_t>(records, UINT32_MAX));
}

bool RecordFile::WholeRecords() const {
  // An empty file counts as whole records.
  return file_ && record_size_ != 0 && file_->size() % record_size_ == 0;
}

}  // namespace kv
