// Registering a new document: its number (a free DOC.KV0 record), its first
// TERM.KV0 record, its pending entry "A" and the station row.
#ifndef KV_MENU_DOCUMENT_REGISTRATION_H_
#define KV_MENU_DOCUMENT_REGISTRATION_H_

#include <cstdint>

#include "menu/entry_files.h"

namespace kv::menu {

enum class Registered {
  kDone,
  // The text does not fit in DOC.KV0 beside the waiting texts, no document
  // number up to 32766 is free, or the pending list or TERM.KV0 cannot grow:
  // the message is shown and nothing was written.
  kFull,
  kError,  // reported, error flag set
};

struct NewDocument {
  uint16_t number = 0;
  uint16_t first_record = 0;  // in TERM.KV0
};

// Needs DOC.KV0 and TERM.KV0 open. Opens ACCESS.KV0 when it is not yet open
// and reads its header; checks that a text of `text_bytes` bytes fits in
// DOC.KV0 beside the waiting texts (the room is counted at the dialog's
// first registration and kept in `files`); takes the document number (the
// free-record map, searching from 5) and writes the directory back. The
// header, the pending-entry record and the station row (state `state`) are
// changed in `files` only; they are written with the last block of the
// document's text.
Registered RegisterDocument(EntryFiles& files, uint8_t state, uint64_t text_bytes,
                            NewDocument& out);

}  // namespace kv::menu

#endif  // KV_MENU_DOCUMENT_REGISTRATION_H_
