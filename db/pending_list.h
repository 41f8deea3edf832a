// Working with the pending list in ACCESS.KV0 (layout in db/database.h):
// the walk over its entries, oldest or newest first, and the record a new
// entry goes into.
#ifndef KV_DB_PENDING_LIST_H_
#define KV_DB_PENDING_LIST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

// The one walk over the pending list: entries 1..count oldest first, or
// (newest first) the last `most` of them, entry `count` first. Each list
// record is read once for the entries it holds, from `read` (ACCESS.KV0, or
// its records already in memory). A read that fails ends the walk; the walk
// reports nothing, failure() tells the code.
class PendingWalk {
 public:
  enum class Order { kOldestFirst, kNewestFirst };
  using ReadRecord = std::function<Result(uint32_t record, AccessRecord& out)>;
  PendingWalk(ReadRecord read, uint16_t count, Order order, size_t most = SIZE_MAX);
  // Reads from `access`, which is open and outlives the walk.
  PendingWalk(RecordFile& access, uint16_t count, Order order, size_t most = SIZE_MAX);

  // The next entry into `entry`; false when the walk is done or a read failed.
  bool Next(PendingEntry& entry);
  // The position of the entry Next() gave last, and where it lies.
  uint16_t k() const { return k_; }
  PendingLocation location() const { return LocatePending(k_); }
  // The list record read last (the one holding the entry Next() gave last),
  // and its number (0: none read).
  const AccessRecord& record() const { return record_; }
  uint32_t loaded() const { return loaded_; }
  // Newest first: the entries before those taken, 1 .. left(), still wait.
  uint16_t left() const { return order_ == Order::kNewestFirst ? next_ : 0; }
  // The code of the read that failed (kOk when none did).
  Result failure() const { return failure_; }

 private:
  ReadRecord read_;
  Order order_;
  uint16_t count_;
  uint16_t next_;  // oldest first: the entry taken next; newest first: entries not yet taken
  uint16_t k_ = 0;
  size_t most_;
  size_t taken_ = 0;
  AccessRecord record_{};
  uint32_t loaded_ = 0;  // the list record in record_ (0: none; record 0 is the header)
  Result failure_ = kOk;
};

// The last `most` of the first `count` entries, entry `count` first, with a
// failed read reported (the read/write report naming the file).
class NewestFirst {
 public:
  // `access` is open and outlives the walk; the reports show the name it
  // was opened with.
  NewestFirst(RecordFile& access, uint16_t count, size_t most);

  // Reads the next entry (newest first) into `entry` and its position into
  // `k`. False when the walk is done and after a reported read error; an
  // entry that could not be read is not taken.
  bool Next(PendingEntry& entry);
  // The position of the entry Next() gave last.
  uint16_t k() const { return walk_.k(); }
  // Entries before those taken: 1 .. left() still wait.
  uint16_t left() const { return walk_.left(); }

 private:
  PendingWalk walk_;
  const RecordFile& access_;
};

// True when entry `k` of the list can be a pending entry of the database
// whose ACCESS header is `header`: the marker, its own position as serial, a
// known status, a document number of 5 .. the last DOC.KV0 record in use
// (and at most 32766), and for a new or changed text its first TERM.KV0
// record 5 .. the last TERM record in use.
bool PlausiblePendingEntry(const PendingEntry& entry, uint16_t k, const AccessRecord& header);

// Puts into `record` the ACCESS.KV0 record that entry k goes into when it is
// added at the end of the list: when k is the first entry of its record the
// record starts afresh, zero-filled, and nothing is read; otherwise the
// record is read, unless `loaded` (the list record `record` holds already,
// 0 for none) is that record. False after a reported read error (the
// report shows the name `access` was opened with).
bool LoadAppendRecord(RecordFile& access, uint16_t k, AccessRecord& record, uint32_t loaded = 0);

}  // namespace kv::db

#endif  // KV_DB_PENDING_LIST_H_
