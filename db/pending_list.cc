#include "db/pending_list.h"

#include "common/file_checks.h"

namespace kv::db {

NewestFirst::NewestFirst(RecordFile& access, std::string_view name, uint16_t count, size_t most)
    : access_(access), name_(name), next_(count), most_(most) {}

bool NewestFirst::Next(PendingEntry& entry) {
  if (next_ == 0 || taken_ >= most_) return false;
  const PendingLocation at = LocatePending(next_);
  if (at.record != loaded_) {
    if (!CheckReadWrite(name_, access_.Read(at.record, record_))) return false;
    loaded_ = at.record;
  }
  entry = DecodePendingEntry(record_, at.offset);
  --next_;
  ++taken_;
  return true;
}

bool PlausiblePendingEntry(const PendingEntry& e, uint16_t k, const AccessRecord& header) {
  if (e.marker != kPendingMarker || e.serial != k) return false;
  if (e.document < kFirstDocumentNumber || e.document > DocLast(header) ||
      e.document > kHighestDocumentNumber) {
    return false;
  }
  switch (e.status) {
    case kStatusNew:
    case kStatusChanged:
      return e.term_record >= kFirstDataRecord && e.term_record <= TermLast(header);
    case kStatusDeleted:
    case kStatusDroppedNew:
      return true;
    default:
      return false;
  }
}

bool LoadAppendRecord(RecordFile& access, std::string_view name, uint16_t k, AccessRecord& record,
                      uint32_t loaded) {
  const PendingLocation at = LocatePending(k);
  if (at.offset == 0) {
    record.fill(0);
    return true;
  }
  if (loaded == at.record) return true;
  return CheckReadWrite(name, access.Read(at.record, record));
}

}  // namespace kv::db
