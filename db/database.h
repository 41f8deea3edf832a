// The files of a database on its data disk: ACCESS.KV0, DOC.KV0, TERM.KV0,
// DUMMY1.KV0 and the work file. All numbers are unsigned 16-bit little-endian
// words; characters are code page 437 bytes. Records count from 0.
//
// ACCESS.KV0 (512-byte records)
//   Record 0, the ACCESS header:
//   OFFSET SIZE DESCRIPTION
//        0    2 number of entries in the pending list
//        2    2 last record in use in TERM.KV0 (4 after preparation)
//        4    2 last record in use in DOC.KV0; no document number is higher
//        6    2 count to commit: 0 at rest; while an update run commits its
//               entries, 1 + the number of searchable documents that the
//               database header is to hold (see CountToCommit below)
//        8    2 not used
//       10    2 pending entries left for a further update run
//       12   40 eight station rows of 5 bytes; station s at 12 + 5 s
//       52  460 not used
//   Station row:
//        0    2 document out in the word processor (0 = none)
//        2    2 TERM.KV0 record of the first block of its new text
//        4    1 state: 0 nothing out, 1 new document, 2 changed document,
//               3 stop word or synonym file being edited
//   Records 1..: the pending list, 64 entries of 8 bytes per record. Entry k
//   (from 1) lies in record (k - 1) / 64 + 1 at offset ((k - 1) % 64) * 8; a
//   record is zero-filled when its first entry is added.
//        0    2 document number
//        2    2 TERM.KV0 record of the first block of the new text, 0 = the
//               text is in DOC.KV0
//        4    2 serial: the entry's own position k
//        6    1 status: 'A' new, 'C' changed, 'D' deleted, 'I' new document
//               deleted before it was indexed
//        7    1 marker 'U'
//
// DOC.KV0 (256-byte records)
//   Record 0, reserved: 2 bytes 0, a blank, 6 bytes 0, 247 blanks.
//   Record 1, the database header:
//        0    2 highest document number covered by the search index
//        2    2 field of the update program
//        4    2 copy of offset 0 (restored after a failed update)
//        6    2 copy of offset 2
//        8    1 progress marker: phases the last update run completed, 0..4
//        9    1 remaining-entries flag: 1 = pending entries left for a further run
//       10    2 not used
//       12    2 number of searchable documents
//       14    4 not used
//       18   30 database title, blank-padded, no length byte
//       48  208 not used
//   Records 2, 3: zero. Record 4: the free-record directory. 5..: text
//   blocks, free-map blocks and free blocks.
//
// Text block (DOC.KV0 and TERM.KV0 alike), also the free block:
//        0    2 sequence number within the text, 1 = first block (free: 0)
//        2    1 type: blank for text and free blocks, 'M' for map blocks
//        3    2 next block of the same text in the same file, 0 = last
//        5    2 text capacity, 247 (free: 0)
//        7    2 owning document (free: 0)
//        9  247 text bytes
//   A text is a byte stream with CR LF line ends; it ends at the first 0x1A
//   and the rest of its last block is 0x1A. It starts with the configured
//   header skip bytes, then the title line, then the body.
//
// Free-record directory (DOC.KV0 record 4):
//        0    2 0
//        2    1 'M'
//        3    6 0
//        9   96 32 group entries of 3 bytes: map block record (0 = no map
//               yet), flag (1 = the group has free records)
//      105  151 not used (blanks)
//   Group g (1..32) covers records (g - 1) * 1024 + 1 .. g * 1024; record n is
//   index (n - 1) % 1024 + 1 of group (n - 1) / 1024 + 1.
//
// Free-map block (any record of DOC.KV0):
//        0    2 0
//        2    1 'M'
//        3    6 0
//        9    2 number of free records in the group
//       11  128 four sets of 256 bits; index i is bit (i - 1) % 8 of byte
//               (i - 1) / 8 (bit 0 least significant); set = in use
//      139  117 zeros
//
// TERM.KV0 has no map: blocks are taken in order after the ACCESS header's
// last TERM record. DUMMY1.KV0 is never read; it grows with TERM.KV0 because
// writers copy some TERM blocks to the same record of it.
//
// The work file WORK<digit>.<ext> has 128-byte records of text bytes ending
// at the first 0x1A.
#ifndef KV_MENU_DATABASE_H_
#define KV_MENU_DATABASE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/record_file.h"
#include "platform/result.h"

namespace kv::db {

// ---- Files ------------------------------------------------------------------

inline constexpr std::string_view kAccessFile = "ACCESS.KV0";
inline constexpr std::string_view kDocFile = "DOC.KV0";
inline constexpr std::string_view kTermFile = "TERM.KV0";
inline constexpr std::string_view kDummy1File = "DUMMY1.KV0";
inline constexpr std::string_view kDummy2File = "DUMMY2.KV0";
inline constexpr std::string_view kIndexFile = "INV.KV0";
// The index an update run builds; it takes the name INV.KV0 at the run's end.
inline constexpr std::string_view kNewIndexFile = "NEWINV.KV0";
// A new ACCESS.KV0 while it is written, before it takes the name.
inline constexpr std::string_view kNewAccessFile = "NEWACC.KV0";

inline constexpr uint32_t kBlockSize = 256;
inline constexpr uint32_t kAccessRecordSize = 512;
inline constexpr uint32_t kWorkRecordSize = 128;

using Block = std::array<uint8_t, kBlockSize>;
using AccessRecord = std::array<uint8_t, kAccessRecordSize>;
using WorkRecord = std::array<uint8_t, kWorkRecordSize>;

// Result code reported (with the read/write message) when a record read from
// the database does not have the layout its place requires.
inline constexpr Result kDamagedRecord = 16;

inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kTextEnd = 0x1A;

// Records 0..4 of DOC.KV0 and TERM.KV0 are administration records.
inline constexpr uint16_t kFirstDataRecord = 5;
inline constexpr uint16_t kFirstDocumentNumber = 5;
// Posting lists end at 0x7FFF and the search bitmap holds 0..32767, so a
// document number above this cannot be indexed or searched.
inline constexpr uint16_t kHighestDocumentNumber = 32766;

// ---- ACCESS header ------------------------------------------------------------

inline constexpr size_t kPendingCountAt = 0;
inline constexpr size_t kTermLastAt = 2;
inline constexpr size_t kDocLastAt = 4;
inline constexpr size_t kRemainingEntriesAt = 10;
inline constexpr size_t kStationRowsAt = 12;
inline constexpr size_t kStationRowSize = 5;
inline constexpr uint8_t kStations = 8;
static_assert(kStationRowsAt + kStations * kStationRowSize == 52);

uint16_t PendingCount(const AccessRecord& header);
void SetPendingCount(AccessRecord& header, uint16_t count);
uint16_t TermLast(const AccessRecord& header);
void SetTermLast(AccessRecord& header, uint16_t record);
uint16_t DocLast(const AccessRecord& header);
void SetDocLast(AccessRecord& header, uint16_t record);
uint16_t RemainingEntries(const AccessRecord& header);
void SetRemainingEntries(AccessRecord& header, uint16_t count);

// The update run takes its entries off the pending list and raises the
// number of searchable documents in two files. The new number travels with
// the first of the two steps, in the same ACCESS header write that takes the
// entries off, and is cleared once the database header holds it: a run that
// stops between the two leaves it for the next start to finish, and a rerun
// of the same entries never counts them twice. 0 = nothing to finish.
inline constexpr size_t kCountToCommitAt = 6;
std::optional<uint16_t> CountToCommit(const AccessRecord& header);
void SetCountToCommit(AccessRecord& header, std::optional<uint16_t> count);

enum StationState : uint8_t {
  kStationIdle = 0,
  kStationNewDocument = 1,
  kStationChangedDocument = 2,
  kStationListEdit = 3,
};

struct StationRow {
  uint16_t document = 0;
  uint16_t term_record = 0;
  uint8_t state = kStationIdle;
  bool operator==(const StationRow&) const = default;
};

// `station` is taken modulo 8.
StationRow GetStationRow(const AccessRecord& header, uint8_t station);
void SetStationRow(AccessRecord& header, uint8_t station, const StationRow& row);

// A data disk is prepared when its ACCESS.KV0 holds the ACCESS header. The
// preparation writes that file last, so a preparation cut off before its end
// (ACCESS.KV0 missing, or created and still empty) leaves a disk that is not
// prepared. `access_name` is the file's name on the disk ("A:ACCESS.KV0").
bool DiskPrepared(std::string_view access_name);

// The ACCESS header of a freshly prepared disk: counts 0, 4, 4, all else zero.
AccessRecord PreparedAccessHeader();

// ---- Pending list ---------------------------------------------------------------

inline constexpr size_t kPendingEntrySize = 8;
inline constexpr uint16_t kPendingPerRecord = 64;
static_assert(kPendingEntrySize * kPendingPerRecord == kAccessRecordSize);

inline constexpr uint8_t kStatusNew = 'A';
inline constexpr uint8_t kStatusChanged = 'C';
inline constexpr uint8_t kStatusDeleted = 'D';
inline constexpr uint8_t kStatusDroppedNew = 'I';
inline constexpr uint8_t kPendingMarker = 'U';

struct PendingEntry {
  uint16_t document = 0;
  uint16_t term_record = 0;
  uint16_t serial = 0;
  uint8_t status = 0;
  uint8_t marker = kPendingMarker;
  bool operator==(const PendingEntry&) const = default;
};

struct PendingLocation {
  uint32_t record = 0;  // ACCESS.KV0 record
  size_t offset = 0;    // byte offset in it
};

// Where entry k (k >= 1) lies.
PendingLocation LocatePending(uint16_t k);

PendingEntry DecodePendingEntry(const AccessRecord& record, size_t offset);
void EncodePendingEntry(AccessRecord& record, size_t offset, const PendingEntry& entry);

// Reads entry k from ACCESS.KV0 (`access` open; the reports show the name it
// was opened with). False after a reported error (error flag set).
bool ReadPendingEntry(RecordFile& access, uint16_t k, PendingEntry& out);
// Stores entry k as a new entry at the end of the list: when it is the first
// entry of its record, the record is zero-filled first; otherwise the record
// is read, changed and written back. Does not touch the count in the header.
bool AppendPendingEntry(RecordFile& access, uint16_t k, const PendingEntry& entry);
// Rewrites the existing entry k in place (read, change, write back).
bool RewritePendingEntry(RecordFile& access, uint16_t k, const PendingEntry& entry);

// ---- DOC.KV0 administration records ---------------------------------------------

inline constexpr uint32_t kReservedRecord = 0;
inline constexpr uint32_t kHeaderRecord = 1;
inline constexpr uint32_t kDirectoryRecord = 4;

// Record 0 as the preparation writes it.
Block ReservedDocRecord();

inline constexpr size_t kIndexedMaxAt = 0;
inline constexpr size_t kUpdateFieldAt = 2;
inline constexpr size_t kIndexedMaxCopyAt = 4;
inline constexpr size_t kUpdateFieldCopyAt = 6;
inline constexpr size_t kProgressMarkerAt = 8;
inline constexpr size_t kRemainingFlagAt = 9;
inline constexpr size_t kSearchableCountAt = 12;
inline constexpr size_t kTitleAt = 18;
inline constexpr size_t kTitleSize = 30;
static_assert(kTitleAt + kTitleSize == 48);

uint16_t IndexedMax(const Block& header);
void SetIndexedMax(Block& header, uint16_t n);
uint16_t UpdateField(const Block& header);
void SetUpdateField(Block& header, uint16_t v);
uint16_t IndexedMaxCopy(const Block& header);
void SetIndexedMaxCopy(Block& header, uint16_t n);
uint16_t UpdateFieldCopy(const Block& header);
void SetUpdateFieldCopy(Block& header, uint16_t v);
uint8_t ProgressMarker(const Block& header);
void SetProgressMarker(Block& header, uint8_t phases);
uint8_t RemainingFlag(const Block& header);
void SetRemainingFlag(Block& header, uint8_t flag);
uint16_t SearchableCount(const Block& header);
void SetSearchableCount(Block& header, uint16_t count);
std::span<const uint8_t, kTitleSize> DatabaseTitle(const Block& header);
// Cut to 30 characters and padded with blanks.
void SetDatabaseTitle(Block& header, std::string_view title);

// ---- Text blocks ------------------------------------------------------------------

inline constexpr size_t kSequenceAt = 0;
inline constexpr size_t kTypeAt = 2;
inline constexpr size_t kNextAt = 3;
inline constexpr size_t kCapacityAt = 5;
inline constexpr size_t kOwnerAt = 7;
inline constexpr size_t kTextAt = 9;
inline constexpr size_t kTextCapacity = 247;
static_assert(kTextAt + kTextCapacity == kBlockSize);

inline constexpr uint8_t kTypeText = kBlank;
inline constexpr uint8_t kTypeMap = 'M';

struct BlockHeader {
  uint16_t sequence = 0;
  uint8_t type = kTypeText;
  uint16_t next = 0;
  uint16_t capacity = 0;
  uint16_t owner = 0;
  bool operator==(const BlockHeader&) const = default;
};

BlockHeader DecodeBlockHeader(const Block& block);
void EncodeBlockHeader(Block& block, const BlockHeader& header);
inline std::span<uint8_t, kTextCapacity> BlockText(Block& block) {
  return std::span<uint8_t, kBlockSize>(block).subspan<kTextAt, kTextCapacity>();
}
inline std::span<const uint8_t, kTextCapacity> BlockText(const Block& block) {
  return std::span<const uint8_t, kBlockSize>(block).subspan<kTextAt, kTextCapacity>();
}

// A free block: sequence 0, type blank, next 0, capacity 0, owner 0, text
// area zero.
Block FreeBlock();

// A text block's header for block `sequence` of document `owner`.
BlockHeader TextBlockHeader(uint16_t sequence, uint16_t next, uint16_t owner);

// ---- Free-record directory and map blocks ------------------------------------------

inline constexpr size_t kGroupEntriesAt = 9;
inline constexpr size_t kGroupEntrySize = 3;
inline constexpr uint8_t kGroups = 32;
inline constexpr size_t kDirectoryUnusedAt = kGroupEntriesAt + kGroups * kGroupEntrySize;
static_assert(kDirectoryUnusedAt == 105);

inline constexpr size_t kMapFreeCountAt = 9;
inline constexpr size_t kMapBitsAt = 11;
inline constexpr uint16_t kGroupSize = 1024;
inline constexpr size_t kMapBitBytes = kGroupSize / 8;
inline constexpr size_t kMapUnusedAt = kMapBitsAt + kMapBitBytes;
static_assert(kMapUnusedAt == 139);

// The highest record the map covers.
inline constexpr uint16_t kMapCoverage = kGroups * kGroupSize;
static_assert(kMapCoverage == 32768);

struct GroupEntry {
  uint16_t map_record = 0;
  uint8_t flag = 0;
  bool operator==(const GroupEntry&) const = default;
};

// An empty directory as the preparation writes it.
Block EmptyDirectory();
// g is 1..32; any other g reads as an empty entry and is not written.
GroupEntry GetGroupEntry(const Block& directory, unsigned g);
void SetGroupEntry(Block& directory, unsigned g, const GroupEntry& entry);

// Record n (1..32768) to group and index, both from 1, and back.
inline unsigned GroupOf(uint32_t n) { return (n - 1) / kGroupSize + 1; }
inline unsigned IndexOf(uint32_t n) { return (n - 1) % kGroupSize + 1; }
inline uint32_t RecordOf(unsigned g, unsigned i) { return (g - 1) * kGroupSize + i; }
inline bool MapCovers(uint32_t n) { return n >= 1 && n <= kMapCoverage; }

// A new map block: all 1024 bits set, free count 0.
Block NewMapBlock();
uint16_t MapFreeCount(const Block& map);
void SetMapFreeCount(Block& map, uint16_t count);
// i is 1..1024 (checked: other values read as in use and are not written).
bool MapBitInUse(const Block& map, unsigned i);
void SetMapBit(Block& map, unsigned i, bool in_use);

// ---- TERM.KV0 and DUMMY1.KV0 ---------------------------------------------------------

// Takes the next TERM.KV0 block: the header's last TERM record + 1 (never
// one of records 0..4), and advances the header field to it. nullopt, header
// unchanged, when record numbers are used up (65535 is the last).
std::optional<uint16_t> TakeTermRecord(AccessRecord& header);

// The menu copies a TERM.KV0 block to DUMMY1.KV0 when it is the last of its
// text or its record number leaves 63 modulo 64.
inline bool MenuCopiesToDummy(uint32_t record, bool last_block) {
  return last_block || record % 64 == 63;
}

}  // namespace kv::db

#endif  // KV_MENU_DATABASE_H_
