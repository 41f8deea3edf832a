/*
 * Translates between the raw bytes of the database records and the values the programs work with.
 * Most functions work on a record buffer in memory, and a change reaches the disk when the caller
 * writes that buffer. The pending entry functions are the exception: they read or write ACCESS.KV0
 * themselves, finding the place through LocatePending and reporting errors. The builders return
 * whole records in their starting state, and the map functions treat a number out of range as
 * harmless instead of touching other bytes.
 */
#include "db/database.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/file_checks.h"
#include "db/pending_list.h"
#include "platform/directory.h"

namespace kv::db {

// ---- ACCESS header ------------------------------------------------------------

uint16_t PendingCount(const AccessRecord& h) { return DecodeLE16(h, kPendingCountAt); }
void SetPendingCount(AccessRecord& h, uint16_t v) { EncodeLE16(h, kPendingCountAt, v); }
uint16_t TermLast(const AccessRecord& h) { return DecodeLE16(h, kTermLastAt); }
void SetTermLast(AccessRecord& h, uint16_t v) { EncodeLE16(h, kTermLastAt, v); }
uint16_t DocLast(const AccessRecord& h) { return DecodeLE16(h, kDocLastAt); }
void SetDocLast(AccessRecord& h, uint16_t v) { EncodeLE16(h, kDocLastAt, v); }
// The field is stored one higher than the count, so that a count of 0 documents differs from
// nothing to commit: stored 0 gives nullopt, 1 gives 0, 121 gives 120.
std::optional<uint16_t> CountToCommit(const AccessRecord& h) {
  const uint16_t v = DecodeLE16(h, kCountToCommitAt);
  if (v == 0) return std::nullopt;
  return static_cast<uint16_t>(v - 1);
}
// The count must stay below 65535, as one more would wrap to 0 and read as nothing to commit.
// Document numbers end at 32766, well under that.
void SetCountToCommit(AccessRecord& h, std::optional<uint16_t> count) {
  EncodeLE16(h, kCountToCommitAt, count ? static_cast<uint16_t>(*count + 1) : 0);
}
uint16_t RemainingEntries(const AccessRecord& h) { return DecodeLE16(h, kRemainingEntriesAt); }
void SetRemainingEntries(AccessRecord& h, uint16_t v) { EncodeLE16(h, kRemainingEntriesAt, v); }

bool DiskPrepared(std::string_view access_name) {
  // A missing file gives no size and an empty one gives 0; both count as not prepared. The content
  // of the header is not looked at.
  const auto size = FileSizeOf(access_name);
  return size && *size >= kAccessRecordSize;
}

StationRow GetStationRow(const AccessRecord& h, uint8_t station) {
  // Station 3 starts at 12 + 5 * 3 = 27: document at 27, TERM record at 29, state at 31. Station
  // 11 wraps to the same row, so no number reaches past the eight rows.
  const size_t at = kStationRowsAt + kStationRowSize * (station % kStations);
  return StationRow{DecodeLE16(h, at), DecodeLE16(h, at + 2), h[at + 4]};
}

void SetStationRow(AccessRecord& h, uint8_t station, const StationRow& row) {
  const size_t at = kStationRowsAt + kStationRowSize * (station % kStations);
  EncodeLE16(h, at, row.document);
  EncodeLE16(h, at + 2, row.term_record);
  h[at + 4] = row.state;
}

AccessRecord PreparedAccessHeader() {
  AccessRecord h{};
  // Both fields name the last record in use, so 4 makes 5 the next one, the first after the
  // administration records.
  SetTermLast(h, kFirstDataRecord - 1);
  SetDocLast(h, kFirstDataRecord - 1);
  return h;
}

// ---- Pending list ---------------------------------------------------------------

PendingLocation LocatePending(uint16_t k) {
  // Entries count from 1, slots from 0. Entry 130 is slot 129, which gives record 129 / 64 + 1 = 3
  // and offset (129 % 64) * 8 = 8. Entry 0 is treated like entry 1, which keeps the subtraction
  // from wrapping.
  const uint32_t slot = k == 0 ? 0 : k - 1u;
  return PendingLocation{slot / kPendingPerRecord + 1,
                         (slot % kPendingPerRecord) * kPendingEntrySize};
}

// Must mirror EncodePendingEntry byte for byte; `at` has to leave 8 bytes in the record, as the
// offsets from LocatePending do.
PendingEntry DecodePendingEntry(const AccessRecord& r, size_t at) {
  return PendingEntry{DecodeLE16(r, at), DecodeLE16(r, at + 2), DecodeLE16(r, at + 4), r[at + 6],
                      r[at + 7]};
}

void EncodePendingEntry(AccessRecord& r, size_t at, const PendingEntry& e) {
  EncodeLE16(r, at, e.document);
  EncodeLE16(r, at + 2, e.term_record);
  EncodeLE16(r, at + 4, e.serial);
  r[at + 6] = e.status;
  r[at + 7] = e.marker;
}

// `k` is not compared with the header's count, so the caller keeps it within the list. On failure
// `out` is left as it was.
bool ReadPendingEntry(RecordFile& access, uint16_t k, PendingEntry& out) {
  const PendingLocation loc = LocatePending(k);
  AccessRecord r{};
  if (!CheckReadWrite(access, access.Read(loc.record, r))) return false;
  out = DecodePendingEntry(r, loc.offset);
  return true;
}

namespace {

// Entries share their record with up to 63 others, so the record is loaded, one entry changed and
// the whole written back. The flag tells an append from a rewrite: rewriting entry 65 over a
// zero-filled record would wipe out entries 66 to 128.
bool StoreEntry(RecordFile& access, uint16_t k, const PendingEntry& e, bool fresh_record_allowed) {
  const PendingLocation loc = LocatePending(k);
  AccessRecord r{};
  if (fresh_record_allowed ? !LoadAppendRecord(access, k, r)
                           : !CheckReadWrite(access, access.Read(loc.record, r))) {
    return false;
  }
  EncodePendingEntry(r, loc.offset, e);
  return CheckReadWrite(access, access.Write(loc.record, r));
}

}  // namespace

bool AppendPendingEntry(RecordFile& access, uint16_t k, const PendingEntry& entry) {
  return StoreEntry(access, k, entry, true);
}

bool RewritePendingEntry(RecordFile& access, uint16_t k, const PendingEntry& entry) {
  return StoreEntry(access, k, entry, false);
}

// ---- DOC.KV0 administration records ---------------------------------------------

Block ReservedDocRecord() {
  Block b{};
  // Bytes 0, 1 and 3 to 8 stay zero from the initialisation; the blanks go to byte 2 and from byte
  // 9 on.
  b[2] = kBlank;
  std::fill(b.begin() + kTextAt, b.end(), kBlank);
  return b;
}

uint16_t IndexedMax(const Block& h) { return DecodeLE16(h, kIndexedMaxAt); }
void SetIndexedMax(Block& h, uint16_t v) { EncodeLE16(h, kIndexedMaxAt, v); }
uint16_t UpdateField(const Block& h) { return DecodeLE16(h, kUpdateFieldAt); }
void SetUpdateField(Block& h, uint16_t v) { EncodeLE16(h, kUpdateFieldAt, v); }
uint16_t IndexedMaxCopy(const Block& h) { return DecodeLE16(h, kIndexedMaxCopyAt); }
void SetIndexedMaxCopy(Block& h, uint16_t v) { EncodeLE16(h, kIndexedMaxCopyAt, v); }
uint16_t UpdateFieldCopy(const Block& h) { return DecodeLE16(h, kUpdateFieldCopyAt); }
void SetUpdateFieldCopy(Block& h, uint16_t v) { EncodeLE16(h, kUpdateFieldCopyAt, v); }
uint8_t ProgressMarker(const Block& h) { return h[kProgressMarkerAt]; }
void SetProgressMarker(Block& h, uint8_t v) { h[kProgressMarkerAt] = v; }
uint8_t RemainingFlag(const Block& h) { return h[kRemainingFlagAt]; }
void SetRemainingFlag(Block& h, uint8_t v) { h[kRemainingFlagAt] = v; }
uint16_t SearchableCount(const Block& h) { return DecodeLE16(h, kSearchableCountAt); }
void SetSearchableCount(Block& h, uint16_t v) { EncodeLE16(h, kSearchableCountAt, v); }

std::span<const uint8_t, kTitleSize> DatabaseTitle(const Block& h) {
  // A view into `h`, not a copy: it is valid as long as the block is and shows later changes to
  // it.
  return std::span<const uint8_t, kBlockSize>(h).subspan<kTitleAt, kTitleSize>();
}

void SetDatabaseTitle(Block& h, std::string_view title) {
  // Runs over the full 30 bytes, so a shorter title leaves nothing of a longer one before it: a
  // title of 12 characters is followed by 18 blanks.
  for (size_t i = 0; i < kTitleSize; ++i) {
    h[kTitleAt + i] = i < title.size() ? static_cast<uint8_t>(title[i]) : kBlank;
  }
}

// ---- Text blocks ------------------------------------------------------------------

BlockHeader DecodeBlockHeader(const Block& b) {
  return BlockHeader{DecodeLE16(b, kSequenceAt), b[kTypeAt], DecodeLE16(b, kNextAt),
                     DecodeLE16(b, kCapacityAt), DecodeLE16(b, kOwnerAt)};
}

// Writes bytes 0 to 8 and leaves the text alone, so a block can be linked to another without
// rebuilding its content.
void EncodeBlockHeader(Block& b, const BlockHeader& h) {
  EncodeLE16(b, kSequenceAt, h.sequence);
  b[kTypeAt] = h.type;
  EncodeLE16(b, kNextAt, h.next);
  EncodeLE16(b, kCapacityAt, h.capacity);
  EncodeLE16(b, kOwnerAt, h.owner);
}

Block FreeBlock() {
  Block b{};
  // Needed although the other fields are 0: the type is a blank, so a record of nothing but zeros
  // is not the same as a free block.
  EncodeBlockHeader(b, BlockHeader{0, kTypeText, 0, 0, 0});
  return b;
}

BlockHeader TextBlockHeader(uint16_t sequence, uint16_t next, uint16_t owner) {
  // The capacity is the full 247 even for a last block with less text; where the text ends is told
  // by the 0x1A in it.
  return BlockHeader{sequence, kTypeText, next, static_cast<uint16_t>(kTextCapacity), owner};
}

// ---- Free-record directory and map blocks ------------------------------------------

Block EmptyDirectory() {
  Block b{};
  b[kTypeAt] = kTypeMap;
  // The group entries before this stay zero, which reads as no map block and no free records in
  // any group.
  std::fill(b.begin() + kDirectoryUnusedAt, b.end(), kBlank);
  return b;
}

GroupEntry GetGroupEntry(const Block& d, unsigned g) {
  // Groups count from 1, so 0 would make `g - 1` wrap and point far outside the block. Group 2
  // lies at 9 + 3 = 12.
  if (g < 1 || g > kGroups) return GroupEntry{};
  const size_t at = kGroupEntriesAt + (g - 1) * kGroupEntrySize;
  return GroupEntry{DecodeLE16(d, at), d[at + 2]};
}

void SetGroupEntry(Block& d, unsigned g, const GroupEntry& e) {
  if (g < 1 || g > kGroups) return;
  const size_t at = kGroupEntriesAt + (g - 1) * kGroupEntrySize;
  EncodeLE16(d, at, e.map_record);
  d[at + 2] = e.flag;
}

Block NewMapBlock() {
  Block b{};
  b[kTypeAt] = kTypeMap;
  // Starts with the whole group in use, in step with the free count of 0: a record becomes
  // available once its bit is cleared.
  std::fill(b.begin() + kMapBitsAt, b.begin() + kMapUnusedAt, 0xFF);
  return b;
}

uint16_t MapFreeCount(const Block& m) { return DecodeLE16(m, kMapFreeCountAt); }
// SetMapBit does not adjust this count, so whoever changes a bit has to keep the two in step.
void SetMapFreeCount(Block& m, uint16_t v) { EncodeLE16(m, kMapFreeCountAt, v); }

bool MapBitInUse(const Block& m, unsigned i) {
  // An index out of range reads as in use, so a search for a free record does not pick it.
  if (i < 1 || i > kGroupSize) return true;
  const unsigned e = i - 1;
  return (m[kMapBitsAt + e / 8] >> (e % 8)) & 1;
}

void SetMapBit(Block& m, unsigned i, bool in_use) {
  if (i < 1 || i > kGroupSize) return;
  // Index 10 becomes 9, which is bit 1 of the second map byte, byte 12 of the block. MapBitInUse
  // must use the same arithmetic.
  const unsigned e = i - 1;
  const uint8_t mask = static_cast<uint8_t>(1u << (e % 8));
  uint8_t& byte = m[kMapBitsAt + e / 8];
  byte = in_use ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// ---- TERM.KV0 ------------------------------------------------------------------------

std::optional<uint16_t> TakeTermRecord(AccessRecord& header) {
  // Raises a header value below 4 to 4, so that records 0 to 4 are not handed out: a field of 0
  // still gives record 5.
  const uint16_t last = std::max<uint16_t>(TermLast(header), kFirstDataRecord - 1);
  // Tested before the addition, which would wrap to record 0.
  if (last == 0xFFFF) return std::nullopt;
  const uint16_t next = static_cast<uint16_t>(last + 1);
  // Changes the header in memory; until the caller writes it, the file still shows the record as
  // not taken.
  SetTermLast(header, next);
  return next;
}

}  // namespace kv::db
