/*
 * Walks the numbered entries of the pending list in either direction, checks single entries for
 * plausibility and prepares the record that takes an appended entry. Each step turns an entry
 * number into a record and an offset with LocatePending, and the walk refills its buffer only when
 * that record number changes. PendingWalk keeps a read failure to itself, while NewestFirst passes
 * it to CheckReadWrite.
 */
#include "db/pending_list.h"

#include <utility>

#include "common/file_checks.h"

namespace kv::db {

PendingWalk::PendingWalk(ReadRecord read, uint16_t count, Order order, size_t most)
    : read_(std::move(read)),
      order_(order),
      count_(count),
      next_(order == Order::kOldestFirst ? 1 : count),
      most_(most) {}

PendingWalk::PendingWalk(RecordFile& access, uint16_t count, Order order, size_t most)
    : PendingWalk(
          [&access](uint32_t record, AccessRecord& out) { return access.Read(record, out); }, count,
          order, most) {}

bool PendingWalk::Next(PendingEntry& entry) {
  if (failure_ != kOk || taken_ >= most_) return false;
  const bool oldest = order_ == Order::kOldestFirst;
  // With count 0 both orders stop here at once: oldest first, 1 exceeds the count; newest first,
  // next_ is 0.
  if (oldest ? next_ == 0 || next_ > count_ : next_ == 0) return false;
  const PendingLocation at = LocatePending(next_);
  if (at.record != loaded_) {
    if (const Result r = read_(at.record, record_); r != kOk) {
      failure_ = r;
      // After a failed read the buffer no longer surely holds the old record, so its number is
      // cleared.
      loaded_ = 0;
      return false;
    }
    loaded_ = at.record;
  }
  entry = DecodePendingEntry(record_, at.offset);
  k_ = next_;
  // (Oldest first, next_ runs past 65535 to 0 only after entry 65535.)
  next_ = static_cast<uint16_t>(oldest ? next_ + 1 : next_ - 1);
  ++taken_;
  return true;
}

NewestFirst::NewestFirst(RecordFile& access, uint16_t count, size_t most)
    : walk_(access, count, PendingWalk::Order::kNewestFirst, most), access_(access) {}

bool NewestFirst::Next(PendingEntry& entry) {
  if (walk_.Next(entry)) return true;
  if (walk_.failure() != kOk) CheckReadWrite(access_, walk_.failure());
  return false;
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

bool LoadAppendRecord(RecordFile& access, uint16_t k, AccessRecord& record, uint32_t loaded) {
  const PendingLocation at = LocatePending(k);
  // Tested before `loaded`, so the first entry of a record gets zeros even when the buffer already
  // holds that record.
  if (at.offset == 0) {
    record.fill(0);
    return true;
  }
  if (loaded == at.record) return true;
  return CheckReadWrite(access, access.Read(at.record, record));
}

}  // namespace kv::db
