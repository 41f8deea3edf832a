// The copy itself: work file bytes appended to the new document's chain in
// TERM.KV0 (every block also to DUMMY1.KV0), the chain's first block and the
// ACCESS header written last.
#ifndef KV_COPYDOC_CHAIN_COPY_H_
#define KV_COPYDOC_CHAIN_COPY_H_

#include <string>

#include "db/data_disk.h"
#include "db/database.h"
#include "platform/record_file.h"

namespace kv::copydoc {

// Copies header bytes, the stored title line and the body of `work` behind
// TERM.KV0 record `first` (the title block) of `disk` (TERM.KV0, DUMMY1.KV0
// and ACCESS.KV0 open); `header` is the ACCESS header in memory, written at
// the finish. Stops at a reported error; a work file that ends inside the
// header bytes writes nothing.
void CopyWorkFileToChain(db::DataDisk& disk, db::AccessRecord& header, RecordFile& work,
                         uint16_t first);

}  // namespace kv::copydoc

#endif  // KV_COPYDOC_CHAIN_COPY_H_
