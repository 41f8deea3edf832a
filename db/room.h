// How many DOC.KV0 records a database can still give to texts, and what the
// texts waiting in the pending list will take of them.
//
// A text of b bytes fills BlocksForText(b) blocks of 247 bytes (an empty
// text one block). The index update copies a new or changed document's text
// from TERM.KV0 into DOC.KV0 over the records it finds reusable for the
// document (OwnChain: record d, then the records of d's chain that d owns, in
// their order) and takes a free record for every further block: a record
// whose bit is clear in the free-record map, or a new one at the end of the
// file, never beyond record 32768. A removed document, and the end of an old
// chain longer than the new text, go back to the map; the first record freed
// in a group that has no map yet becomes the group's map block and stays in
// use.
//
// A new document takes its number record when it is registered, so a text of
// b bytes costs BlocksForText(b) records in all; a changed text costs the
// blocks beyond the old chain's length.
//
// The entry paths (the menu's SCHREIB, KOPIE and LESE, the document copy and
// the copy back after a change in the search) ask RoomForNewText before they
// register anything: the records still to be had minus what every waiting
// text will take. Records that waiting removals will give back are not
// counted: the update takes the newest entries first, so a text entered now
// is copied before an older removal frees anything. The update itself checks
// the entries of its run in the order it copies them, with what they give
// back (RunRecordsMissing), before it changes anything.
#ifndef KV_DB_ROOM_H_
#define KV_DB_ROOM_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

inline constexpr uint32_t BlocksForText(uint64_t bytes) {
  return bytes <= kTextCapacity
             ? 1u
             : static_cast<uint32_t>((bytes + kTextCapacity - 1) / kTextCapacity);
}

// The text bytes that `records` records hold.
inline constexpr uint64_t TextBytesIn(int64_t records) {
  return records <= 0 ? 0 : static_cast<uint64_t>(records) * kTextCapacity;
}

// The records a text of `blocks` blocks takes beyond the `reused` ones.
inline constexpr uint32_t RecordsTaken(uint32_t blocks, uint32_t reused) {
  return blocks > reused ? blocks - reused : 0;
}

// The open files a count reads; the reports show the names they were opened
// with.
struct RoomFiles {
  RecordFile& doc;
  RecordFile& term;
  RecordFile& access;
};

// The records the free-record map and the end of DOC.KV0 can still give.
class DocRoom {
 public:
  // Reads the directory and the map blocks of the groups with free records;
  // `doc_last` is the ACCESS header's last DOC.KV0 record. False after a
  // reported error.
  bool Load(RecordFile& doc, uint16_t doc_last);

  int64_t free() const { return free_; }
  void Take(uint32_t records) { free_ -= records; }
  // A record of a chain going back to the map.
  void GiveBack(uint16_t record);

 private:
  int64_t free_ = 0;
  std::array<bool, kGroups + 1> has_map_{};
};

// Blocks of the TERM.KV0 chain from `first` (0: no text, 0 blocks). A chain
// that leaves the records in use or runs longer than they are (a loop) is
// counted up to there: the update refuses it as damage anyway. False after a
// reported read error.
bool CountTermChain(RecordFile& term, uint16_t first, uint16_t term_last, uint32_t& blocks);

// The records a copy into document `document` finds in DOC.KV0, as the
// update's document store walks them: record d (when it holds no text of the
// document yet, alone, and not at all when `removing`), then, following the
// next fields, every record the document owns. A damaged chain (a document
// number beyond `doc_last`, a link outside the map, a map block where the
// text belongs) ends the walk where the damage is. False after a reported
// read error.
bool OwnChain(RecordFile& doc, uint16_t document, uint16_t doc_last, bool removing,
              std::vector<uint16_t>& records);

// Records a new text may still take: what DocRoom gives, minus what the
// texts of the pending entries (new and changed documents) will take. An
// entry for `except` (0: none) is left out: its text is the one being
// replaced. Negative when the waiting texts alone do not fit. False after a
// reported error.
bool RoomForNewText(const RoomFiles& files, const AccessRecord& header, uint16_t except,
                    int64_t& room);

// Whether a text of `bytes` bytes fits as the text of `document` (the first
// text of a new document, or the changed text of an indexed one): the
// records it takes beyond the document's own chain (OwnChain) within
// RoomForNewText, the document's own waiting entry left out. `fitting_bytes`
// gets the text bytes that would fit. False after a reported error.
bool TextFits(const RoomFiles& files, const AccessRecord& header, uint16_t document, uint64_t bytes,
              bool& fits, uint64_t& fitting_bytes);

// The update's copies of `entries`, in this order, tried on the map: how many
// records would have to be free beforehand for every text to find its
// records (0: they all fit). False after a reported error.
bool RunRecordsMissing(const RoomFiles& files, const AccessRecord& header,
                       std::span<const PendingEntry> entries, uint32_t& missing);

}  // namespace kv::db

#endif  // KV_DB_ROOM_H_
