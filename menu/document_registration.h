// Registering a new document: its number (a free DOC.KV0 record), its first
// TERM.KV0 record, its pending entry "A" and the station row.
#ifndef KV_MENU_DOCUMENT_REGISTRATION_H_
#define KV_MENU_DOCUMENT_REGISTRATION_H_

#include <cstdint>

#include "menu/entry_files.h"

namespace kv::menu {

enum class Registered {
  kDone,
  // No document number up to 32766, or the pending list or TERM.KV0 cannot
  // grow: the message is shown and nothing was written.
  kFull,
  kError,  // reported, error flag set
};

struct NewDocument {
  uint16_t number = 0;
  uint16_t first_record = 0;  // in TERM.KV0
};

// Needs DOC.KV0 open. Opens ACCESS.KV0 when it is not yet open and reads its
// header; takes the document number (the free-record map, searching from 5)
// and writes the directory back. The header, the pending-entry record and the
// station row (state `state`) are changed in `files` only; they are written
// with the last block of the document's text.
Registered RegisterDocument(EntryFiles& files, uint8_t state, NewDocument& out);

}  // namespace kv::menu

#endif  // KV_MENU_DOCUMENT_REGISTRATION_H_
