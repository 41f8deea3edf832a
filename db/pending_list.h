// Working with the pending list in ACCESS.KV0 (layout in db/database.h):
// the walk over a run's entries, newest first, and the record a new entry
// goes into.
#ifndef KV_DB_PENDING_LIST_H_
#define KV_DB_PENDING_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

// Walks the last `most` of the first `count` entries, entry `count` first.
// Each list record is read once for the entries it holds.
class NewestFirst {
 public:
  // `access` is open and outlives the walk; `name` is shown in reports.
  NewestFirst(RecordFile& access, std::string_view name, uint16_t count, size_t most);
  // The same, the reports showing the name `access` was opened with.
  NewestFirst(RecordFile& access, uint16_t count, size_t most)
      : NewestFirst(access, access.name(), count, most) {}

  // Reads the next entry (newest first) into `entry` and its position into
  // `k`. False when the walk is done and after a reported read error; an
  // entry that could not be read is not taken.
  bool Next(PendingEntry& entry);
  // The position of the entry Next() gave last.
  uint16_t k() const { return static_cast<uint16_t>(next_ + 1); }
  // Entries before those taken: 1 .. left() still wait.
  uint16_t left() const { return next_; }

 private:
  RecordFile& access_;
  std::string name_;
  uint16_t next_;  // entries not yet taken; the next one is entry next_
  size_t most_;
  size_t taken_ = 0;
  AccessRecord record_{};
  uint32_t loaded_ = 0;  // the list record in record_ (0: none; record 0 is the header)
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
// 0 for none) is that record. False after a reported read error.
bool LoadAppendRecord(RecordFile& access, std::string_view name, uint16_t k, AccessRecord& record,
                      uint32_t loaded = 0);
// The same, the report showing the name `access` was opened with.
inline bool LoadAppendRecord(RecordFile& access, uint16_t k, AccessRecord& record,
                             uint32_t loaded = 0) {
  return LoadAppendRecord(access, access.name(), k, record, loaded);
}

}  // namespace kv::db

#endif  // KV_DB_PENDING_LIST_H_
