/*
 * Completes an interrupted commit from the count left in the ACCESS header. The database header is
 * written and synced before the count is cleared, so a stop or an error in between leaves the
 * count on disk, and the next run repeats the same steps with the same values.
 */
#include "db/update_commit.h"

#include <string>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/database.h"

namespace kv::db {

bool FinishUpdateCommit(char drive, RecordFile& access, AccessRecord& access_header) {
  const std::optional<uint16_t> count = CountToCommit(access_header);
  if (!count) return true;
  const std::string doc_name = std::string(1, drive) + ":" + std::string(kDocFile);
  RecordFile doc;
  OpenRead256(doc, doc_name);
  if (ErrorFlag()) return false;
  Block header{};
  if (CheckReadWrite(doc, doc.Read(kHeaderRecord, header))) {
    SetSearchableCount(header, *count);
    SetIndexedMax(header, DocLast(access_header));
    SetIndexedMaxCopy(header, IndexedMax(header));
    SetUpdateFieldCopy(header, UpdateField(header));
    if (CheckReadWrite(doc, doc.Write(kHeaderRecord, header))) {
      CheckReadWrite(doc, doc.Sync());
    }
  }
  CloseChecked(doc);
  // Failures of the read, write and sync above arrive here only through the error flag; their
  // results are not kept.
  if (ErrorFlag()) return false;
  SetCountToCommit(access_header, std::nullopt);
  return CheckReadWrite(access, access.Write(0, access_header));
}

}  // namespace kv::db
