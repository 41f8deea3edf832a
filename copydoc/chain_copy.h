// The copy itself: work file bytes appended to the new document's chain in
// TERM.KV0 (every block also to DUMMY1.KV0), the chain's first block and the
// ACCESS header written last.
#ifndef KV_COPYDOC_CHAIN_COPY_H_
#define KV_COPYDOC_CHAIN_COPY_H_

#include <string>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::copydoc {

struct CopyFiles {
  RecordFile& term;
  RecordFile& dummy;
  RecordFile& access;
  db::AccessRecord& header;  // in memory; written at the finish
};

// Copies header bytes, the stored title line and the body of `work` behind
// TERM.KV0 record `first` (the title block). Stops at a reported error; a
// work file that ends inside the header bytes writes nothing.
void CopyWorkFileToChain(CopyFiles& files, RecordFile& work, uint16_t first);

}  // namespace kv::copydoc

#endif  // KV_COPYDOC_CHAIN_COPY_H_
