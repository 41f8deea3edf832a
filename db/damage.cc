#include "db/damage.h"

#include "common/file_checks.h"
#include "common/messages.h"
#include "db/database.h"

namespace kv::db {

void ReportDamagedFile(std::string_view name) {
  ShowFileError(msg::kReadWriteError, name, kDamagedRecord);
}

}  // namespace kv::db
