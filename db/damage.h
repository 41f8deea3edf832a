// The one report of a damaged database record: the read/write error report
// with the file's name and result code 16 (kDamagedRecord). Every reader of
// the database files reports what it finds this way; the error flag is set.
#ifndef KV_DB_DAMAGE_H_
#define KV_DB_DAMAGE_H_

#include <string_view>

#include "platform/record_file.h"

namespace kv::db {

void ReportDamagedFile(std::string_view name);
// The same report about an open file, with the name it was opened with.
void ReportDamagedFile(const RecordFile& file);

// A database file (ACCESS.KV0, DOC.KV0, TERM.KV0, INV.KV0) holds whole
// records: one cut in the middle of a record has lost data and is damage
// (reported, false). Text files keep their 0x1A fill instead.
bool CheckWholeRecords(const RecordFile& file);

}  // namespace kv::db

#endif  // KV_DB_DAMAGE_H_
