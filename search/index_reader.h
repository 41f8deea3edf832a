// Reading INV.KV0: the descent to a word prefix and the walk over the leaf
// entries in key order (block layout in update/index_format.h).
//
// Every block read is checked: its header, and every entry against the used
// length. A damaged block is reported as a read error on INV.KV0 and the walk
// stops. The walk only moves forward through the file and the descent is
// bounded by the number of index levels, so a damaged index cannot make it
// loop.
#ifndef KV_SEARCH_INDEX_READER_H_
#define KV_SEARCH_INDEX_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "search/session.h"
#include "db/index_format.h"

namespace kv {

// A position in the leaves of INV.KV0: the block loaded and its current
// entry. `at_end` once the scan met the root (the last record of the file).
struct IndexPosition {
  IndexBlock block{};
  uint16_t record = 0;
  size_t entry = 0;  // data-area offset of the current entry
  bool at_end = true;
  // The current entry (checked when the position was reached); only when !at_end.
  LeafEntry Entry() const;
};

// Descends from record 0 to the leaf for `prefix` and scans forward to the
// first entry whose key is not smaller than the prefix (at_end when none).
// False after a reported error.
bool IndexDescend(SearchSession& session, std::span<const uint8_t> prefix, IndexPosition& pos);

// Moves to the next leaf entry, on into the following leaf blocks (index and
// continuation blocks skipped); at_end at the root. False after an error.
bool IndexAdvance(SearchSession& session, IndexPosition& pos);

// When the current entry continues (LINK 0x7FFF), loads the next record, a
// continuation block repeating the entry header, and makes its portion
// current. False after a reported error (also when the record is not the
// continuation of this entry).
bool IndexNextPortion(SearchSession& session, IndexPosition& pos);

// Follows the current entry to its last portion, whose COUNT is the entry's
// total. False after a reported error.
bool IndexLastPortion(SearchSession& session, IndexPosition& pos);

}  // namespace kv

#endif  // KV_SEARCH_INDEX_READER_H_
