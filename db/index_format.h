// The index file INV.KV0 (and NEWINV.KV0 while it is being built): a tree of
// 512-byte blocks. Phase 3 of the update writes it, the search program reads
// it. This header is the one place that knows the byte layout.
//
// Block (one record of the file). Header numbers are little-endian; every
// number inside the data area is big-endian (high byte first).
//
//   OFFSET  SIZE  DESCRIPTION
//   0       2     the block's own record number (record 0: the root's number)
//   2       2     used length: data bytes in use (0 for an empty block); also
//                 the 1-based position of the last used data byte
//   4       1     block type: 0 root, 1 index, 2 leaf, 3 continuation,
//                 4 unfinished index (record 0 only, while phase 3 runs)
//   5       1     level: 1..4 for root and index blocks (1 = children are
//                 leaves), 0 for leaves and continuation blocks
//   6       6     reserved, 0
//   12      500   data area: entries packed from the start
//
// Index entry (root and index blocks), L + 3 bytes:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       1     L, key length
//   1       L     first key of the child block
//   1+L     2     record number of the child (BE)
//
// Leaf entry (leaves and continuation blocks), L + 8 + NBYTES bytes:
//
//   OFFSET  SIZE    DESCRIPTION
//   0       1       L, key length (2..20)
//   1       L       the word in mapped characters, no padding
//   1+L     1       T: 0 documents, 2 main word of a synonym group,
//                   3 member of a synonym group
//   2+L     2       COUNT (BE): payload items in this and all earlier portions
//   4+L     2       LINK (BE): 0x7FFF the entry goes on in the next record,
//                   0 last portion
//   6+L     2       NBYTES (BE): payload bytes in this portion
//   8+L     NBYTES  payload. T 0: document numbers, 2 bytes BE each,
//                   ascending; T 2: the other words of the group, each a
//                   length byte and its characters; T 3: the main word, a
//                   length byte and its characters
//
// A continuation block (type 3) holds only the next portion of the entry that
// ended its predecessor with LINK 0x7FFF: the repeated header with the running
// COUNT, then the next payload part. Record 0 is a copy of the root once the
// index is finished; while phase 3 builds it, record 0 is all zero except the
// block type 4. Records 1 and up are written in ascending key order, leaves
// each followed by their continuation blocks, index blocks between the leaves
// at the moment they fill, and the root last.
#ifndef KV_UPDATE_INDEX_FORMAT_H_
#define KV_UPDATE_INDEX_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.h"

namespace kv {

inline constexpr size_t kIndexBlockSize = 512;
using IndexBlock = std::array<uint8_t, kIndexBlockSize>;

// Block header.
inline constexpr size_t kBlockOwnRecordOffset = 0;
inline constexpr size_t kBlockUsedLengthOffset = 2;
inline constexpr size_t kBlockTypeOffset = 4;
inline constexpr size_t kBlockLevelOffset = 5;
inline constexpr size_t kBlockReservedOffset = 6;
inline constexpr size_t kBlockReservedSize = 6;
inline constexpr size_t kBlockHeaderSize = 12;
inline constexpr size_t kBlockDataOffset = kBlockHeaderSize;
inline constexpr size_t kBlockDataSize = 500;
static_assert(kBlockReservedOffset + kBlockReservedSize == kBlockHeaderSize);
static_assert(kBlockHeaderSize + kBlockDataSize == kIndexBlockSize);

// Block types.
inline constexpr uint8_t kBlockRoot = 0;
inline constexpr uint8_t kBlockIndex = 1;
inline constexpr uint8_t kBlockLeaf = 2;
inline constexpr uint8_t kBlockContinuation = 3;
inline constexpr uint8_t kBlockUnfinished = 4;

inline constexpr uint8_t kMaxIndexLevel = 4;

// Keys.
inline constexpr size_t kMinKeyLength = 2;
inline constexpr size_t kMaxKeyLength = 20;

// Index entry: L, key, child.
inline constexpr size_t kIndexEntryFixedSize = 3;
inline constexpr size_t kMaxIndexEntrySize = kMaxKeyLength + kIndexEntryFixedSize;
static_assert(kMaxIndexEntrySize == 23);

// Leaf entry fields, relative to the byte after the key.
inline constexpr size_t kLeafTypeAfterKey = 0;
inline constexpr size_t kLeafCountAfterKey = 1;
inline constexpr size_t kLeafLinkAfterKey = 3;
inline constexpr size_t kLeafNbytesAfterKey = 5;
inline constexpr size_t kLeafPayloadAfterKey = 7;
inline constexpr size_t kLeafEntryFixedSize = 1 + kLeafPayloadAfterKey;  // L byte + 7
inline constexpr size_t kMaxLeafHeaderSize = kMaxKeyLength + kLeafEntryFixedSize;
static_assert(kLeafEntryFixedSize == 8);
static_assert(kMaxLeafHeaderSize == 28);

// Leaf entry types.
inline constexpr uint8_t kEntryDocuments = 0;
inline constexpr uint8_t kEntryMainWord = 2;
inline constexpr uint8_t kEntryMember = 3;

// LINK values.
inline constexpr uint16_t kLinkLast = 0;
inline constexpr uint16_t kLinkContinues = 0x7FFF;

// Document numbers in postings lie in 1..kMaxPostedDocument; phase 3 uses
// kEndOfPostings to end a posting list.
inline constexpr uint16_t kPostingSize = 2;
inline constexpr uint16_t kMaxPostedDocument = 32766;
inline constexpr uint16_t kEndOfPostings = 0x7FFF;

// ---- Block header accessors ----
inline uint16_t BlockOwnRecord(const IndexBlock& b) { return DecodeLE16(b, kBlockOwnRecordOffset); }
inline uint16_t BlockUsedLength(const IndexBlock& b) {
  return DecodeLE16(b, kBlockUsedLengthOffset);
}
inline uint8_t BlockType(const IndexBlock& b) { return b[kBlockTypeOffset]; }
inline uint8_t BlockLevel(const IndexBlock& b) { return b[kBlockLevelOffset]; }
inline void SetBlockOwnRecord(IndexBlock& b, uint16_t record) {
  EncodeLE16(b, kBlockOwnRecordOffset, record);
}
inline void SetBlockUsedLength(IndexBlock& b, uint16_t used) {
  EncodeLE16(b, kBlockUsedLengthOffset, used);
}

// Clears the whole block and writes its header (used length 0).
void InitBlock(IndexBlock& b, uint16_t own_record, uint8_t type, uint8_t level);
// The record 0 of an index under construction: zero except block type 4.
void InitUnfinishedHeader(IndexBlock& b);

// The 500-byte data area.
inline std::span<const uint8_t> BlockData(const IndexBlock& b) {
  return std::span<const uint8_t>(b).subspan(kBlockDataOffset, kBlockDataSize);
}
inline std::span<uint8_t> BlockData(IndexBlock& b) {
  return std::span<uint8_t>(b).subspan(kBlockDataOffset, kBlockDataSize);
}

// True when the header is consistent: used length within the data area, a
// known block type, and a level that fits the type.
bool BlockHeaderValid(const IndexBlock& b);

// Keys compare as unsigned bytes; a word sorts before its own extensions.
// Returns <0, 0, >0.
int CompareKeys(std::span<const uint8_t> a, std::span<const uint8_t> b);

// ---- Index entries ----
struct IndexEntry {
  std::span<const uint8_t> key;
  uint16_t child = 0;
  size_t offset = 0;  // data-area offset of the entry
  size_t size = 0;    // L + 3
};

// Size of an index entry with a key of `key_length` bytes.
constexpr size_t IndexEntrySize(size_t key_length) { return key_length + kIndexEntryFixedSize; }

// Writes an index entry at data-area offset `offset`; the caller has checked
// that it fits (offset + IndexEntrySize(key) <= kBlockDataSize).
void PutIndexEntry(IndexBlock& b, size_t offset, std::span<const uint8_t> key, uint16_t child);

// ---- Leaf entries ----
struct LeafEntry {
  std::span<const uint8_t> key;
  uint8_t type = 0;
  uint16_t count = 0;
  uint16_t link = 0;
  std::span<const uint8_t> payload;  // NBYTES bytes
  size_t offset = 0;                 // data-area offset of the entry
  size_t size = 0;                   // L + 8 + NBYTES
};

// Size of a leaf entry header (everything before the payload).
constexpr size_t LeafHeaderSize(size_t key_length) { return key_length + kLeafEntryFixedSize; }

// Writes the COUNT, LINK and NBYTES fields of the leaf entry header at
// data-area offset `offset`, whose key has `key_length` characters: what
// changes in a header once its portion's payload is complete.
void PutLeafPortionFields(IndexBlock& b, size_t offset, size_t key_length, uint16_t count,
                          uint16_t link, uint16_t nbytes);

// Writes a leaf entry header at data-area offset `offset`; the payload goes
// at offset + LeafHeaderSize(key.size()). The caller has checked the fit.
void PutLeafHeader(IndexBlock& b, size_t offset, std::span<const uint8_t> key, uint8_t type,
                   uint16_t count, uint16_t link, uint16_t nbytes);

// ---- Checked reading ----
// Walks the entries of one block from the first to the used length. Next()
// returns false at the end and when an entry is damaged (its lengths run past
// the used length, a key length outside 1..20 for index entries or 2..20 for
// leaf entries, an unknown entry type or LINK, an odd document payload);
// damaged() tells the two apart. The block must outlive the cursor.
class IndexEntryCursor {
 public:
  explicit IndexEntryCursor(const IndexBlock& b);
  bool Next();
  bool damaged() const { return damaged_; }
  const IndexEntry& entry() const { return entry_; }

 private:
  const IndexBlock& block_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool damaged_ = false;
  IndexEntry entry_;
};

class LeafEntryCursor {
 public:
  explicit LeafEntryCursor(const IndexBlock& b);
  bool Next();
  bool damaged() const { return damaged_; }
  const LeafEntry& entry() const { return entry_; }

 private:
  const IndexBlock& block_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool damaged_ = false;
  LeafEntry entry_;
};

// Decodes the single leaf entry at data-area offset `offset`, checked
// against the used length; nullopt when it is damaged or absent.
std::optional<LeafEntry> DecodeLeafEntry(const IndexBlock& b, size_t offset);

// The same for a caller that has taken the used length `end` (at most
// kBlockDataSize) from the header: false when the entry is damaged or absent.
inline bool DecodeLeafEntryAt(const IndexBlock& b, size_t offset, size_t end, LeafEntry& e) {
  if (offset >= end || end > kBlockDataSize) return false;
  const std::span<const uint8_t> data(b.data() + kBlockDataOffset, kBlockDataSize);
  const size_t key_length = data[offset];
  if (key_length < kMinKeyLength || key_length > kMaxKeyLength) return false;
  if (offset + LeafHeaderSize(key_length) > end) return false;
  const size_t after = offset + 1 + key_length;
  const uint8_t type = data[after + kLeafTypeAfterKey];
  const uint16_t link = DecodeBE16(data, after + kLeafLinkAfterKey);
  const size_t nbytes = DecodeBE16(data, after + kLeafNbytesAfterKey);
  const size_t payload_at = after + kLeafPayloadAfterKey;
  if (payload_at + nbytes > end) return false;
  if (type != kEntryDocuments && type != kEntryMainWord && type != kEntryMember) return false;
  if (link != kLinkLast && link != kLinkContinues) return false;
  if (type == kEntryDocuments && nbytes % kPostingSize != 0) return false;
  e.key = data.subspan(offset + 1, key_length);
  e.type = type;
  e.count = DecodeBE16(data, after + kLeafCountAfterKey);
  e.link = link;
  e.payload = data.subspan(payload_at, nbytes);
  e.offset = offset;
  e.size = payload_at + nbytes - offset;
  return true;
}

// Document number `i` (0-based) of a T 0 payload; the caller keeps
// i < payload.size() / 2.
inline uint16_t PostingAt(std::span<const uint8_t> payload, size_t i) {
  return static_cast<uint16_t>((payload[2 * i] << 8) | payload[2 * i + 1]);
}

// Walks the length-prefixed words of a T 2 / T 3 payload. Next() returns false
// at the end of the payload and when a length runs past it (damaged()).
class PayloadWordCursor {
 public:
  explicit PayloadWordCursor(std::span<const uint8_t> payload) : payload_(payload) {}
  bool Next();
  bool damaged() const { return damaged_; }
  std::span<const uint8_t> word() const { return word_; }

 private:
  std::span<const uint8_t> payload_;
  size_t pos_ = 0;
  bool damaged_ = false;
  std::span<const uint8_t> word_;
};

}  // namespace kv

#endif  // KV_UPDATE_INDEX_FORMAT_H_
