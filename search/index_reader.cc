#include "search/index_reader.h"

#include <optional>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/damage.h"

namespace kv {

namespace {

// A checked leaf entry at data-area offset `at`: its header and payload lie
// within the used length and its key length is that of an index key. Unlike
// the update program's decoder this accepts any entry type (the search
// applies types 0, 2 and 3 and passes over others) and takes every LINK other
// than 0 as "continues".
std::optional<LeafEntry> DecodeEntry(const IndexBlock& b, size_t at) {
  const size_t used = BlockUsedLength(b);
  if (used > kBlockDataSize || at >= used) return std::nullopt;
  std::span<const uint8_t> data = BlockData(b).first(used);
  const size_t key_length = data[at];
  if (key_length < kMinKeyLength || key_length > kMaxKeyLength) return std::nullopt;
  if (at + LeafHeaderSize(key_length) > used) return std::nullopt;
  const size_t after = at + 1 + key_length;
  LeafEntry e;
  e.key = data.subspan(at + 1, key_length);
  e.type = data[after + kLeafTypeAfterKey];
  e.count = DecodeBE16(data, after + kLeafCountAfterKey);
  e.link = DecodeBE16(data, after + kLeafLinkAfterKey);
  const size_t nbytes = DecodeBE16(data, after + kLeafNbytesAfterKey);
  const size_t payload_at = after + kLeafPayloadAfterKey;
  if (payload_at + nbytes > used) return std::nullopt;
  if (e.type == kEntryDocuments && nbytes % kPostingSize != 0) return std::nullopt;
  e.payload = data.subspan(payload_at, nbytes);
  e.offset = at;
  e.size = payload_at + nbytes - at;
  return e;
}

bool Damaged(SearchSession& s) {
  db::ReportDamagedFile(s.inv_name);
  return false;
}

// Reads record `record` into `block`; the header must be consistent.
bool ReadBlock(SearchSession& s, uint32_t record, IndexBlock& block) {
  if (record > 0xFFFF) return Damaged(s);
  if (!CheckReadWrite(s.inv_name, s.inv.Read(record, block))) return false;
  if (!BlockHeaderValid(block)) return Damaged(s);
  return true;
}

// Settles `pos` on the first entry at or after data offset `at` of its block,
// going on through the following records: leaves are scanned, records of
// other types passed over, and the root (type 0, the last record) ends the
// leaves. Every step moves forward in the file, so this ends at the root or at
// the end of the file.
bool Settle(SearchSession& s, IndexPosition& pos, size_t at) {
  for (;;) {
    if (BlockType(pos.block) == kBlockRoot) {
      pos.at_end = true;
      return true;
    }
    if (BlockType(pos.block) == kBlockLeaf && at < BlockUsedLength(pos.block)) {
      if (!DecodeEntry(pos.block, at)) return Damaged(s);
      pos.entry = at;
      pos.at_end = false;
      return true;
    }
    const uint32_t next = static_cast<uint32_t>(pos.record) + 1;
    if (!ReadBlock(s, next, pos.block)) return false;
    pos.record = static_cast<uint16_t>(next);
    at = 0;
  }
}

}  // namespace

LeafEntry IndexPosition::Entry() const { return DecodeEntry(block, entry).value_or(LeafEntry{}); }

bool IndexDescend(SearchSession& s, std::span<const uint8_t> prefix, IndexPosition& pos) {
  pos.at_end = true;
  pos.record = 0;
  if (!ReadBlock(s, 0, pos.block)) return false;
  // The root and at most three index levels below it lead to a leaf.
  for (int depth = 0; BlockType(pos.block) != kBlockLeaf; ++depth) {
    const uint8_t type = BlockType(pos.block);
    // Record 0 may also be the header of an unfinished index (all zero but
    // its type): it has no entries, so nothing is found in it.
    const bool index_type =
        type == kBlockIndex || (depth == 0 && (type == kBlockRoot || type == kBlockUnfinished));
    if (depth > kMaxIndexLevel || !index_type) {
      return Damaged(s);
    }
    IndexEntryCursor cursor(pos.block);
    std::optional<uint16_t> child;
    while (cursor.Next()) {
      // The child of the entry before the first key that is not smaller than
      // the prefix; the first entry's child when that is the first entry.
      if (child && CompareKeys(prefix, cursor.entry().key) <= 0) break;
      child = cursor.entry().child;
    }
    if (cursor.damaged()) return Damaged(s);
    if (!child) return true;  // an index without entries holds no word
    if (!ReadBlock(s, *child, pos.block)) return false;
    pos.record = *child;
  }
  // Scan forward to the first key that is not smaller than the prefix.
  if (!Settle(s, pos, 0)) return false;
  while (!pos.at_end && CompareKeys(prefix, pos.Entry().key) > 0) {
    if (!IndexAdvance(s, pos)) return false;
  }
  return true;
}

bool IndexAdvance(SearchSession& s, IndexPosition& pos) {
  if (pos.at_end) return true;
  const std::optional<LeafEntry> e = DecodeEntry(pos.block, pos.entry);
  if (!e) return Damaged(s);
  return Settle(s, pos, pos.entry + e->size);
}

bool IndexNextPortion(SearchSession& s, IndexPosition& pos) {
  const LeafEntry e = pos.Entry();
  const std::vector<uint8_t> key(e.key.begin(), e.key.end());
  const uint32_t next = static_cast<uint32_t>(pos.record) + 1;
  if (!ReadBlock(s, next, pos.block)) return false;
  pos.record = static_cast<uint16_t>(next);
  pos.entry = 0;
  const std::optional<LeafEntry> portion = DecodeEntry(pos.block, 0);
  if (BlockType(pos.block) != kBlockContinuation || !portion ||
      CompareKeys(portion->key, key) != 0 || portion->type != e.type) {
    pos.at_end = true;
    return Damaged(s);
  }
  return true;
}

bool IndexLastPortion(SearchSession& s, IndexPosition& pos) {
  while (!pos.at_end && pos.Entry().link != kLinkLast) {
    if (!IndexNextPortion(s, pos)) return false;
  }
  return true;
}

}  // namespace kv
