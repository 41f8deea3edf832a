// Reading an index file (INV.KV0; block layout in db/index_format.h): the
// descent to a word prefix, the walk over the leaf entries in key order to
// the root, and the continuation portions of an entry.
//
// Every block read is checked: its header, and every entry with the one
// leaf-entry check (DecodeLeafEntry). The walk over the leaves passes over
// index and continuation blocks and ends at the root, which must be the copy
// in record 0; a continuation block must carry the next portion of its own
// entry (same key and type, a payload). Damage is reported with the damage
// report on the file and stops the reading. The walk only moves forward
// through the file and the descent is bounded by the number of index levels,
// so a damaged index cannot make it loop.
#ifndef KV_DB_INDEX_READER_H_
#define KV_DB_INDEX_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "db/index_format.h"
#include "platform/record_file.h"

namespace kv::db {

// An open index file (INV.KV0, or the one an update builds); the reports
// show the name it was opened with.
struct IndexFile {
  RecordFile& file;
};

// Reads record `record` into `block`; its header must be consistent. False
// after a reported error.
bool ReadIndexBlock(const IndexFile& index, uint32_t record, IndexBlock& block);

enum class LeafStep { kLeaf, kRoot, kError };

// Reads the records from `record` on, passing over index and continuation
// blocks, up to the next leaf (kLeaf) or the root (kRoot, checked against
// record 0). `record` is left at the block read into `block`.
LeafStep NextLeafBlock(const IndexFile& index, uint32_t& record, IndexBlock& block);

// Reads record `record` as the continuation of `entry`: a continuation block
// whose first entry has the key and type of `entry` and a payload. The
// portion is decoded into `portion`. False after a reported error.
bool ReadContinuation(const IndexFile& index, uint32_t record, const LeafEntry& entry,
                      IndexBlock& block, LeafEntry& portion);

// A position in the leaves: the block loaded and its current entry.
// `at_end` once the walk met the root.
struct IndexPosition {
  IndexBlock block{};
  uint16_t record = 0;
  size_t entry = 0;  // data-area offset of the current entry
  bool at_end = true;
  // The current entry (checked when the position was reached); only when !at_end.
  LeafEntry Entry() const;
};

// Descends from record 0 to the leaf for `prefix` and walks forward to the
// first entry whose key is not smaller than the prefix (at_end when none).
// Record 0 must be equal to the root it names. False after a reported error.
bool IndexDescend(const IndexFile& index, std::span<const uint8_t> prefix, IndexPosition& pos);

// Moves to the next leaf entry, on into the following leaf blocks; at_end at
// the root. False after a reported error.
bool IndexAdvance(const IndexFile& index, IndexPosition& pos);

// When the current entry continues (LINK 0x7FFF), loads the next record, its
// continuation, and makes that portion current. False after a reported error.
bool IndexNextPortion(const IndexFile& index, IndexPosition& pos);

// Follows the current entry to its last portion, whose COUNT is the entry's
// total. False after a reported error.
bool IndexLastPortion(const IndexFile& index, IndexPosition& pos);

}  // namespace kv::db

#endif  // KV_DB_INDEX_READER_H_
