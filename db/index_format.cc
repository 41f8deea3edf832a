/*
 * Packs entries into index blocks and reads them back with bounds checks. The writing side clears
 * a block, then places entries at offsets the caller picks; it does not move the used length, so
 * the caller must set that before a reader can see the entries. The block cursors take the used
 * length as their limit and step by the size of the entry just decoded. Damage is sticky: once a
 * cursor has met it, Next() keeps returning false.
 */
#include "db/index_format.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"

namespace kv {

void InitBlock(IndexBlock& b, uint16_t own_record, uint8_t type, uint8_t level) {
  b.fill(0);
  SetBlockOwnRecord(b, own_record);
  b[kBlockTypeOffset] = type;
  b[kBlockLevelOffset] = level;
}

void InitUnfinishedHeader(IndexBlock& b) { InitBlock(b, 0, kBlockUnfinished, 0); }

bool BlockHeaderValid(const IndexBlock& b) {
  if (BlockUsedLength(b) > kBlockDataSize) return false;
  const uint8_t level = BlockLevel(b);
  switch (BlockType(b)) {
    case kBlockRoot:
    case kBlockIndex:
      return level >= 1 && level <= kMaxIndexLevel;
    case kBlockLeaf:
    case kBlockContinuation:
      return level == 0;
    case kBlockUnfinished:
      return true;
    default:
      return false;
  }
}

int CompareKeys(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const size_t n = std::min(a.size(), b.size());
  // An empty span may hold a null pointer, which memcmp must not be given even for zero bytes.
  const int common = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (common != 0) return common;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void PutIndexEntry(IndexBlock& b, size_t offset, std::span<const uint8_t> key, uint16_t child) {
  std::span<uint8_t> data = BlockData(b);
  data[offset] = static_cast<uint8_t>(key.size());
  std::copy(key.begin(), key.end(), data.begin() + static_cast<std::ptrdiff_t>(offset + 1));
  EncodeBE16(data, offset + 1 + key.size(), child);
}

void PutLeafPortionFields(IndexBlock& b, size_t offset, size_t key_length, uint16_t count,
                          uint16_t link, uint16_t nbytes) {
  // With a 5-character key at offset 10, the fields after the key start at 16 with the type byte,
  // which is left as it was; COUNT goes to 17, LINK to 19 and NBYTES to 21.
  std::span<uint8_t> data = BlockData(b);
  const size_t after = offset + 1 + key_length;
  EncodeBE16(data, after + kLeafCountAfterKey, count);
  EncodeBE16(data, after + kLeafLinkAfterKey, link);
  EncodeBE16(data, after + kLeafNbytesAfterKey, nbytes);
}

void PutLeafHeader(IndexBlock& b, size_t offset, std::span<const uint8_t> key, uint8_t type,
                   uint16_t count, uint16_t link, uint16_t nbytes) {
  std::span<uint8_t> data = BlockData(b);
  data[offset] = static_cast<uint8_t>(key.size());
  std::copy(key.begin(), key.end(), data.begin() + static_cast<std::ptrdiff_t>(offset + 1));
  data[offset + 1 + key.size() + kLeafTypeAfterKey] = type;
  PutLeafPortionFields(b, offset, key.size(), count, link, nbytes);
}

namespace {

// The used length, clipped to the data area so a damaged header never lets a
// reader past the block; a clipped length marks the block damaged.
size_t CheckedEnd(const IndexBlock& b, bool& damaged) {
  const size_t used = BlockUsedLength(b);
  if (used > kBlockDataSize) {
    damaged = true;
    return 0;
  }
  return used;
}

}  // namespace

std::optional<LeafEntry> DecodeLeafEntry(const IndexBlock& b, size_t offset) {
  bool damaged = false;
  const size_t end = CheckedEnd(b, damaged);
  LeafEntry e;
  if (damaged || !DecodeLeafEntryAt(b, offset, end, e)) return std::nullopt;
  return e;
}

IndexEntryCursor::IndexEntryCursor(const IndexBlock& b) : block_(b) {
  end_ = CheckedEnd(b, damaged_);
}

bool IndexEntryCursor::Next() {
  if (damaged_ || pos_ >= end_) return false;
  std::span<const uint8_t> data = BlockData(block_).first(end_);
  const size_t key_length = data[pos_];
  // Checked before the key and child are read: at position 480 with an end of 500, an 18-byte key
  // needs 21 bytes, reaches 501 and counts as damage.
  if (key_length < 1 || key_length > kMaxKeyLength || pos_ + IndexEntrySize(key_length) > end_) {
    damaged_ = true;
    return false;
  }
  // The key is a view into the block, so overwriting the block changes it.
  entry_.key = data.subspan(pos_ + 1, key_length);
  entry_.child = DecodeBE16(data, pos_ + 1 + key_length);
  entry_.offset = pos_;
  entry_.size = IndexEntrySize(key_length);
  pos_ += entry_.size;
  return true;
}

LeafEntryCursor::LeafEntryCursor(const IndexBlock& b) : block_(b) {
  end_ = CheckedEnd(b, damaged_);
}

bool LeafEntryCursor::Next() {
  if (damaged_ || pos_ >= end_) return false;
  std::optional<LeafEntry> e = DecodeLeafEntry(block_, pos_);
  if (!e) {
    damaged_ = true;
    return false;
  }
  entry_ = *e;
  pos_ += entry_.size;
  return true;
}

bool PayloadWordCursor::Next() {
  if (damaged_ || pos_ >= payload_.size()) return false;
  const size_t length = payload_[pos_];
  // A zero length is damage too. In a 7-byte payload, a length of 3 at position 0 leads to
  // position 4, where a length of 2 ends exactly at 7 and a length of 3 would be damage.
  if (length < 1 || pos_ + 1 + length > payload_.size()) {
    damaged_ = true;
    return false;
  }
  word_ = payload_.subspan(pos_ + 1, length);
  pos_ += 1 + length;
  return true;
}

}  // namespace kv
