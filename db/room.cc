/*
 * Forecasts how many DOC.KV0 records remain once waiting texts are copied. DocRoom supplies the
 * starting count, CountTermChain the blocks a text needs and OwnChain the records its document
 * already has; what the text needs beyond those is taken from the count. RoomForNewText charges
 * the waiting texts and gives nothing back, and TextFits builds on it for one text, whereas
 * RunRecordsMissing plays entries through in order and returns surplus records.
 */
#include "db/room.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/file_checks.h"
#include "db/free_map.h"
#include "db/pending_list.h"

namespace kv::db {

bool DocRoom::Load(RecordFile& doc, uint16_t doc_last) {
  Block directory{};
  if (ReadDirectory(doc, directory) != MapStatus::kOk) return false;
  // Raising a small doc_last keeps the records below kFirstDataRecord out of the count, even when
  // doc_last is 0.
  const uint32_t last = std::max<uint32_t>(doc_last, kFirstDataRecord - 1);
  free_ = last < kMapCoverage ? kMapCoverage - last : 0;
  for (unsigned g = 1; g <= kGroups; ++g) {
    const GroupEntry entry = GetGroupEntry(directory, g);
    // Noted before the flag test, because GiveBack must also know of a map in a group that has no
    // free records now.
    has_map_[g] = entry.map_record != 0;
    // The map is searched only in groups flagged as having free records,
    // and only a real map block is searched.
    if (entry.flag != 1 || entry.map_record < kFirstDataRecord || !MapCovers(entry.map_record)) {
      continue;
    }
    Block map{};
    if (!CheckReadWrite(doc, doc.Read(entry.map_record, map))) return false;
    if (map[kTypeAt] != kTypeMap) continue;
    for (unsigned i = 1; i <= kGroupSize; ++i) {
      // Clear bits above `last` are skipped: those records are already in the count as the unused
      // end of the file.
      const uint32_t record = RecordOf(g, i);
      if (record >= kFirstDataRecord && record <= last && !MapBitInUse(map, i)) ++free_;
    }
  }
  return true;
}

void DocRoom::GiveBack(uint16_t record) {
  if (record < kFirstDataRecord || !MapCovers(record)) return;
  const unsigned g = GroupOf(record);
  // Two records returned to a group without a map raise the count by one: the first becomes the
  // map, the second is free.
  if (!has_map_[g]) {
    has_map_[g] = true;  // it becomes the group's map block
    return;
  }
  ++free_;
}

bool CountTermChain(RecordFile& term, uint16_t first, uint16_t term_last, uint32_t& blocks) {
  blocks = 0;
  const uint32_t in_use = term_last >= kFirstDataRecord ? term_last - kFirstDataRecord + 1u : 0;
  // A chain that loops stops one block past the records in use: with records 5 to 9 in use, in_use
  // is 5 and the count ends at 6.
  for (uint16_t record = first; record != 0 && blocks <= in_use;) {
    if (record < kFirstDataRecord || record > term_last) return true;
    Block block{};
    if (!CheckReadWrite(term, term.Read(record, block))) return false;
    ++blocks;
    record = DecodeLE16(block, kNextAt);
  }
  return true;
}

bool OwnChain(RecordFile& doc, uint16_t document, uint16_t doc_last, bool removing,
              std::vector<uint16_t>& records) {
  records.clear();
  if (document < kFirstDataRecord || document > doc_last) return true;
  // The size limit ends a chain that loops back on itself.
  for (uint16_t old = document; old != 0 && records.size() < kMapCoverage;) {
    if (old < kFirstDataRecord || !MapCovers(old)) return true;
    Block block{};
    if (!CheckReadWrite(doc, doc.Read(old, block))) return false;
    const BlockHeader h = DecodeBlockHeader(block);
    if (old == document && h.owner != document) {
      // A new document's number record: it takes the first block.
      if (!removing && h.type != kTypeMap) records.push_back(old);
      return true;
    }
    if (h.owner != document) return true;
    records.push_back(old);
    old = h.next;
  }
  return true;
}

namespace {

// Calls `visit` for each of the pending entries 1..count, oldest first;
// false after a reported error or when `visit` says stop.
template <typename Visit>
bool ForEachPending(const RoomFiles& files, const AccessRecord& header, Visit visit) {
  PendingWalk walk(files.access, PendingCount(header), PendingWalk::Order::kOldestFirst);
  PendingEntry entry;
  while (walk.Next(entry)) {
    if (!visit(entry)) return false;
  }
  return CheckReadWrite(files.access, walk.failure());
}

bool CarriesText(const PendingEntry& e) {
  return (e.status == kStatusNew || e.status == kStatusChanged) && e.term_record != 0;
}

}  // namespace

bool RoomForNewText(const RoomFiles& files, const AccessRecord& header, uint16_t except,
                    int64_t& room) {
  DocRoom map;
  if (!map.Load(files.doc, DocLast(header))) return false;
  std::vector<uint16_t> chain;
  bool ok = true;
  const bool visited = ForEachPending(files, header, [&](const PendingEntry& e) {
    if (!CarriesText(e) || e.document == except) return true;
    uint32_t blocks = 0;
    if (!CountTermChain(files.term, e.term_record, TermLast(header), blocks) ||
        !OwnChain(files.doc, e.document, DocLast(header), false, chain)) {
      ok = false;
      return false;
    }
    // A text of 3 blocks over a chain of 1 takes 2 records; one of 2 blocks over a chain of 4
    // takes none, and its 2 surplus records are not added.
    map.Take(RecordsTaken(blocks, static_cast<uint32_t>(chain.size())));
    return true;
  });
  if (!visited || !ok) return false;
  room = map.free();
  return true;
}

bool TextFits(const RoomFiles& files, const AccessRecord& header, uint16_t document, uint64_t bytes,
              bool& fits, uint64_t& fitting_bytes) {
  int64_t room = 0;
  std::vector<uint16_t> own;
  if (!RoomForNewText(files, header, document, room) ||
      !OwnChain(files.doc, document, DocLast(header), false, own)) {
    return false;
  }
  const uint32_t reused = static_cast<uint32_t>(own.size());
  // With 3 reused records and room for 2 more, 1235 bytes (5 blocks of 247) fit, while 1236 need a
  // sixth block, 3 records beyond the chain.
  fits = RecordsTaken(BlocksForText(bytes), reused) <= room;
  fitting_bytes = TextBytesIn(room + reused);
  return true;
}

bool RunRecordsMissing(const RoomFiles& files, const AccessRecord& header,
                       std::span<const PendingEntry> entries, uint32_t& missing) {
  missing = 0;
  DocRoom map;
  if (!map.Load(files.doc, DocLast(header))) return false;
  std::vector<uint16_t> chain;
  int64_t lowest = 0;  // the fewest records left at any point, when below 0
  for (const PendingEntry& e : entries) {
    // The update copies new and changed texts and removes deleted documents;
    // every other entry leaves DOC.KV0 alone.
    if (e.status != kStatusNew && e.status != kStatusChanged && e.status != kStatusDeleted) {
      continue;
    }
    // A removal counts as a text of 0 blocks, so its whole chain is given back below.
    const uint16_t first = e.status == kStatusDeleted ? 0 : e.term_record;
    uint32_t blocks = 0;
    if (!CountTermChain(files.term, first, TermLast(header), blocks) ||
        !OwnChain(files.doc, e.document, DocLast(header), first == 0, chain)) {
      return false;
    }
    map.Take(RecordsTaken(blocks, static_cast<uint32_t>(chain.size())));
    // With 2 free records, a text taking 5 brings the count to -3; a later removal that gives back
    // 4 ends it at 1, yet 3 stay missing. With the removal first, nothing is missing.
    lowest = std::min(lowest, map.free());
    for (size_t i = blocks; i < chain.size(); ++i) map.GiveBack(chain[i]);
  }
  missing = static_cast<uint32_t>(-lowest);
  return true;
}

}  // namespace kv::db
