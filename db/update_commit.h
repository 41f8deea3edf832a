// The end of an update run's commit that a kill or a power cut may cut off.
//
// An update run commits in this order: the texts and the free-record map of
// DOC.KV0 (made durable), then the ACCESS header that takes the run's entries
// off the pending list and carries the new number of searchable documents
// (count to commit), then the database header with that number, and last the
// ACCESS header with the count to commit cleared. Whatever program starts
// next on the disk finishes a commit that stopped after its ACCESS step.
#ifndef KV_DB_UPDATE_COMMIT_H_
#define KV_DB_UPDATE_COMMIT_H_

#include <string_view>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

// `access` is ACCESS.KV0 of the data disk `drive`, open, and `header` its
// record 0 as just read. When the header holds a count to commit: writes it
// (and the index fields of the end of an update) into the database header,
// makes that durable, clears the count to commit in `header` and writes it
// back. No file step at all otherwise. False after a reported file error.
bool FinishUpdateCommit(char drive, RecordFile& access, AccessRecord& header);

}  // namespace kv::db

#endif  // KV_DB_UPDATE_COMMIT_H_
