#include "db/index_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/file_checks.h"
#include "db/damage.h"

namespace kv::db {

namespace {

bool Damaged(const IndexFile& index) {
  ReportDamagedFile(index.file);
  return false;
}

// Settles `pos` on the first entry at or after data offset `at` of its block,
// going on through the following leaves up to the root.
bool Settle(const IndexFile& index, IndexPosition& pos, size_t at) {
  for (;;) {
    if (BlockType(pos.block) == kBlockLeaf && at < BlockUsedLength(pos.block)) {
      if (!DecodeLeafEntry(pos.block, at)) return Damaged(index);
      pos.entry = at;
      pos.at_end = false;
      return true;
    }
    uint32_t record = uint32_t{pos.record} + 1;
    const LeafStep step = NextLeafBlock(index, record, pos.block);
    if (step == LeafStep::kError) return false;
    pos.record = static_cast<uint16_t>(record);
    if (step == LeafStep::kRoot) {
      pos.at_end = true;
      return true;
    }
    at = 0;
  }
}

// Record 0 is the copy of the root, which it names: the descent starts
// from it only when the root says the same, as the walk over the leaves
// checks it at its end. A copy that is not the root's (an index whose
// last write was lost) would lead to blocks of another tree.
bool RootMatchesCopy(const IndexFile& index, const IndexBlock& copy) {
  const uint16_t root_record = BlockOwnRecord(copy);
  if (root_record == 0) return Damaged(index);
  IndexBlock root{};
  if (!ReadIndexBlock(index, root_record, root)) return false;
  if (root != copy) return Damaged(index);
  return true;
}

}  // namespace

bool ReadIndexBlock(const IndexFile& index, uint32_t record, IndexBlock& block) {
  if (record > 0xFFFF) return Damaged(index);
  if (!CheckReadWrite(index.file, index.file.Read(record, block))) return false;
  if (!BlockHeaderValid(block)) return Damaged(index);
  return true;
}

LeafStep NextLeafBlock(const IndexFile& index, uint32_t& record, IndexBlock& block) {
  for (;; ++record) {
    if (!ReadIndexBlock(index, record, block)) return LeafStep::kError;
    switch (BlockType(block)) {
      case kBlockLeaf:
        return LeafStep::kLeaf;
      case kBlockRoot: {
        // The root ends the leaves only where record 0 says it is.
        IndexBlock copy{};
        if (!ReadIndexBlock(index, 0, copy)) return LeafStep::kError;
        if (copy != block || BlockOwnRecord(block) != record) {
          Damaged(index);
          return LeafStep::kError;
        }
        return LeafStep::kRoot;
      }
      case kBlockUnfinished:
        Damaged(index);
        return LeafStep::kError;
      default:
        break;
    }
  }
}

bool ReadContinuation(const IndexFile& index, uint32_t record, const LeafEntry& entry,
                      IndexBlock& block, LeafEntry& portion) {
  // `entry` may lie in `block`: its key and type are kept before the read.
  std::array<uint8_t, kMaxKeyLength> key{};
  const size_t key_length = std::min(entry.key.size(), kMaxKeyLength);
  std::copy_n(entry.key.begin(), key_length, key.begin());
  const uint8_t type = entry.type;
  if (!ReadIndexBlock(index, record, block)) return false;
  const std::optional<LeafEntry> e = DecodeLeafEntry(block, 0);
  if (BlockType(block) != kBlockContinuation || !e || e->type != type ||
      CompareKeys(e->key, std::span<const uint8_t>(key.data(), key_length)) != 0 ||
      e->payload.empty()) {
    return Damaged(index);
  }
  portion = *e;
  return true;
}

LeafEntry IndexPosition::Entry() const {
  return DecodeLeafEntry(block, entry).value_or(LeafEntry{});
}

bool IndexDescend(const IndexFile& index, std::span<const uint8_t> prefix, IndexPosition& pos) {
  pos.at_end = true;
  pos.record = 0;
  if (!ReadIndexBlock(index, 0, pos.block)) return false;
  if (BlockType(pos.block) == kBlockRoot && !RootMatchesCopy(index, pos.block)) return false;
  // The root and at most three index levels below it lead to a leaf.
  for (int depth = 0; BlockType(pos.block) != kBlockLeaf; ++depth) {
    const uint8_t type = BlockType(pos.block);
    // Record 0 may also be the header of an unfinished index (all zero but
    // its type): it has no entries, so nothing is found in it.
    const bool index_type =
        type == kBlockIndex || (depth == 0 && (type == kBlockRoot || type == kBlockUnfinished));
    if (depth > kMaxIndexLevel || !index_type) return Damaged(index);
    IndexEntryCursor cursor(pos.block);
    std::optional<uint16_t> child;
    while (cursor.Next()) {
      // The child of the entry before the first key that is not smaller than
      // the prefix; the first entry's child when that is the first entry.
      if (child && CompareKeys(prefix, cursor.entry().key) <= 0) break;
      child = cursor.entry().child;
    }
    if (cursor.damaged()) return Damaged(index);
    if (!child) return true;  // an index without entries holds no word
    if (!ReadIndexBlock(index, *child, pos.block)) return false;
    pos.record = *child;
  }
  // Walk forward to the first key that is not smaller than the prefix.
  if (!Settle(index, pos, 0)) return false;
  while (!pos.at_end && CompareKeys(prefix, pos.Entry().key) > 0) {
    if (!IndexAdvance(index, pos)) return false;
  }
  return true;
}

bool IndexAdvance(const IndexFile& index, IndexPosition& pos) {
  if (pos.at_end) return true;
  const std::optional<LeafEntry> e = DecodeLeafEntry(pos.block, pos.entry);
  if (!e) return Damaged(index);
  return Settle(index, pos, pos.entry + e->size);
}

bool IndexNextPortion(const IndexFile& index, IndexPosition& pos) {
  const LeafEntry e = pos.Entry();
  LeafEntry portion;
  const uint32_t next = uint32_t{pos.record} + 1;
  if (!ReadContinuation(index, next, e, pos.block, portion)) {
    pos.at_end = true;
    return false;
  }
  pos.record = static_cast<uint16_t>(next);
  pos.entry = 0;
  return true;
}

bool IndexLastPortion(const IndexFile& index, IndexPosition& pos) {
  while (!pos.at_end && pos.Entry().link != kLinkLast) {
    if (!IndexNextPortion(index, pos)) return false;
  }
  return true;
}

}  // namespace kv::db
