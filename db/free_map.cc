#include "db/free_map.h"

#include <algorithm>

#include "common/file_checks.h"
#include "db/damage.h"

namespace kv::db {
namespace {

// A map block record must lie behind the administration records and within
// the map's cover; anything else in a group entry is damage.
bool PlausibleMapRecord(uint16_t r) { return r >= kFirstDataRecord && MapCovers(r); }

// Reads the map block of a group. A record that is not a map block is damage:
// reported, false.
bool ReadMapBlock(RecordFile& doc, uint16_t record, Block& map) {
  if (!PlausibleMapRecord(record)) {
    ReportDamagedFile(doc);
    return false;
  }
  if (!CheckReadWrite(doc, doc.Read(record, map))) return false;
  if (map[kTypeAt] != kTypeMap) {
    ReportDamagedFile(doc);
    return false;
  }
  return true;
}

}  // namespace

MapStatus ReadDirectory(RecordFile& doc, Block& directory) {
  if (!CheckReadWrite(doc, doc.Read(kDirectoryRecord, directory))) return MapStatus::kError;
  if (directory[kTypeAt] != kTypeMap) {
    for (unsigned g = 1; g <= kGroups; ++g) SetGroupEntry(directory, g, GroupEntry{});
  }
  return MapStatus::kOk;
}

MapStatus WriteDirectory(RecordFile& doc, const Block& directory) {
  if (!CheckReadWrite(doc, doc.Write(kDirectoryRecord, directory))) return MapStatus::kError;
  return MapStatus::kOk;
}

MapStatus FreeRecord(RecordFile& doc, Block& directory, uint16_t n) {
  if (n < kFirstDataRecord || !MapCovers(n)) return MapStatus::kNotCovered;
  const unsigned g = GroupOf(n);
  const unsigned i = IndexOf(n);
  const GroupEntry entry = GetGroupEntry(directory, g);

  // A damaged group entry is found before anything is written.
  Block map{};
  if (entry.map_record != 0 && !ReadMapBlock(doc, entry.map_record, map)) {
    return MapStatus::kError;
  }
  if (entry.map_record == n) return MapStatus::kOk;  // the map block itself stays

  if (!CheckReadWrite(doc, doc.Write(n, FreeBlock()))) return MapStatus::kError;

  if (entry.map_record == 0) {
    // The first record freed in a group becomes the group's map block.
    SetGroupEntry(directory, g, GroupEntry{n, 0});
    if (!CheckReadWrite(doc, doc.Write(n, NewMapBlock()))) return MapStatus::kError;
    return MapStatus::kOk;
  }

  // Freeing a record that is already free leaves the count as it is.
  if (MapBitInUse(map, i)) {
    SetMapBit(map, i, false);
    SetMapFreeCount(map, static_cast<uint16_t>(MapFreeCount(map) + 1));
    if (!CheckReadWrite(doc, doc.Write(entry.map_record, map))) return MapStatus::kError;
  }
  if (MapFreeCount(map) != 0) SetGroupEntry(directory, g, GroupEntry{entry.map_record, 1});
  return MapStatus::kOk;
}

bool MapBlocksSound(RecordFile& doc) {
  Block directory{};
  if (ReadDirectory(doc, directory) != MapStatus::kOk) return false;
  for (unsigned g = 1; g <= kGroups; ++g) {
    const GroupEntry entry = GetGroupEntry(directory, g);
    Block map{};
    if (entry.map_record != 0 && !ReadMapBlock(doc, entry.map_record, map)) return false;
  }
  return true;
}

MapStatus TakeFreeRecord(RecordFile& doc, Block& directory, uint16_t& n, uint16_t& last,
                         uint16_t highest) {
  highest = std::min(highest, kMapCoverage);
  // Groups that L reaches, at least one and at most the 32 of the directory.
  const unsigned reach = last == 0 ? 1 : std::min<unsigned>(GroupOf(last), kGroups);
  const uint16_t start = MapCovers(n) ? n : kFirstDataRecord;
  unsigned g = GroupOf(start);
  unsigned i = IndexOf(start);

  for (unsigned passes = 0; passes <= reach; ++passes) {
    const GroupEntry entry = GetGroupEntry(directory, g);
    if (entry.map_record != 0 && entry.flag == 1) {
      Block map{};
      // A group whose map record is not a map block is passed over.
      const bool plausible = PlausibleMapRecord(entry.map_record);
      if (plausible && !CheckReadWrite(doc, doc.Read(entry.map_record, map))) {
        return MapStatus::kError;
      }
      if (plausible && map[kTypeAt] == kTypeMap) {
        unsigned j = i;
        while (j <= kGroupSize && MapBitInUse(map, j)) ++j;
        const uint32_t candidate = RecordOf(g, j);
        if (j <= kGroupSize && candidate >= kFirstDataRecord && candidate <= highest) {
          Block block{};
          if (!CheckReadWrite(doc, doc.Read(candidate, block))) return MapStatus::kError;
          const BlockHeader h = DecodeBlockHeader(block);
          if (h.owner == 0 && h.type == kTypeText) {
            SetMapBit(map, j, true);
            const uint16_t count = MapFreeCount(map);
            SetMapFreeCount(map, count == 0 ? 0 : static_cast<uint16_t>(count - 1));
            if (!CheckReadWrite(doc, doc.Write(entry.map_record, map))) return MapStatus::kError;
            if (MapFreeCount(map) == 0)
              SetGroupEntry(directory, g, GroupEntry{entry.map_record, 0});
            n = static_cast<uint16_t>(candidate);
            return MapStatus::kOk;
          }
        }
      }
    }
    i = 1;
    g = g % reach + 1;
  }

  // Nothing free: DOC.KV0 grows by one record, never into the administration
  // records and never past what the map covers.
  const uint32_t grown = std::max<uint32_t>(last, kFirstDataRecord - 1) + 1;
  if (grown > highest) return MapStatus::kFull;
  if (!CheckReadWrite(doc, doc.Write(grown, FreeBlock()))) return MapStatus::kError;
  last = static_cast<uint16_t>(grown);
  n = last;
  return MapStatus::kOk;
}

}  // namespace kv::db
