// The one report of a damaged database record: the read/write error report
// with the file's name and result code 16 (kDamagedRecord). Every reader of
// the database files reports what it finds this way; the error flag is set.
#ifndef KV_DB_DAMAGE_H_
#define KV_DB_DAMAGE_H_

#include <string_view>

namespace kv::db {

void ReportDamagedFile(std::string_view name);

}  // namespace kv::db

#endif  // KV_DB_DAMAGE_H_
