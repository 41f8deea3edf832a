#include "db/damage.h"

#include "common/file_checks.h"
#include "common/messages.h"
#include "db/database.h"

namespace kv::db {

void ReportDamagedFile(std::string_view name) {
  ShowFileError(msg::kReadWriteError, name, kDamagedRecord);
}

void ReportDamagedFile(const RecordFile& file) { ReportDamagedFile(file.name()); }

bool CheckWholeRecords(const RecordFile& file) { return CheckWholeRecords(file, file.name()); }

bool CheckWholeRecords(const RecordFile& file, std::string_view name) {
  if (!file.IsOpen() || file.WholeRecords()) return true;
  ReportDamagedFile(name);
  return false;
}

}  // namespace kv::db
