/*
 * Reports damaged data files through the common file error report, which sets the error flag.
 */
#include "db/damage.h"

#include "common/file_checks.h"
#include "common/messages.h"
#include "db/database.h"

namespace kv::db {

void ReportDamagedFile(std::string_view name) {
  ShowFileError(msg::kReadWriteError, name, kDamagedRecord);
}

void ReportDamagedFile(const RecordFile& file) { ReportDamagedFile(file.name()); }

bool CheckWholeRecords(const RecordFile& file) {
  // A file that is not open passes without a report.
  if (!file.IsOpen() || file.WholeRecords()) return true;
  ReportDamagedFile(file);
  return false;
}

}  // namespace kv::db
