// The free-record map of DOC.KV0 (layout in db/database.h), shared by the
// main menu and the index update program.
//
// The operations work on DOC.KV0, which the caller has open, with the
// directory record held by the caller:
//   ReadDirectory   record 4 into the directory (not yet a directory -> 32
//                   empty groups)
//   WriteDirectory  the directory to record 4
//   FreeRecord      frees record n
//   TakeFreeRecord  takes a free record, searching from n; L is the ACCESS
//                   header's last DOC.KV0 record. The result is in n. When no
//                   record is free, DOC.KV0 grows by one record (L + 1). The
//                   caller stores L back and writes the directory.
//
// The map covers records 1..32768 in 32 groups of 1024. It never hands out or
// touches a record beyond `highest` (at most 32768): when no covered record is
// free, TakeFreeRecord changes nothing and answers kFull. Records 0..4 are never freed,
// taken or used as map blocks.
#ifndef KV_DB_FREE_MAP_H_
#define KV_DB_FREE_MAP_H_

#include <cstdint>
#include <string_view>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

enum class MapStatus {
  kOk,
  // A file step failed or a map record was damaged: reported through the file
  // routines, error flag set, the operation stopped.
  kError,
  // TakeFreeRecord: no free record up to `highest` and the file cannot grow within it.
  // Nothing was written and n, L and the directory are unchanged. Nothing is
  // reported; the caller tells the user.
  kFull,
  // FreeRecord: n is not a record the map may free (0..4 or beyond 32768); nothing
  // done, nothing reported.
  kNotCovered,
};

// The reports show the name `doc` was opened with.
MapStatus ReadDirectory(RecordFile& doc, Block& directory);
MapStatus WriteDirectory(RecordFile& doc, const Block& directory);
MapStatus FreeRecord(RecordFile& doc, Block& directory, uint16_t n);
MapStatus TakeFreeRecord(RecordFile& doc, Block& directory, uint16_t& n, uint16_t& last,
                         uint16_t highest = kMapCoverage);

// Whether every map block the directory names is one: a record behind the
// administration records, within the map's cover, of type "M". FreeRecord
// refuses a group whose map is not, so an update checks this before it
// changes anything. Damage is reported through the file routines (error
// flag set): false.
bool MapBlocksSound(RecordFile& doc);

}  // namespace kv::db

#endif  // KV_DB_FREE_MAP_H_
