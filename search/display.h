// Document fetch and the display commands ZEIGEN and TITEL.
//
// A document's text is a chain of 256-byte text blocks (layout in
// menu/database.h). The indexed text of document n starts in DOC.KV0 record
// n; a new or changed text that the index update has not yet taken in starts
// in the TERM.KV0 record named by the document's pending entry in ACCESS.KV0.
// The fetch finds the right first block; VERaendern, LOESCHEN and ABSPeichern
// use it as well, and walk the chain with TextChain.
#ifndef KV_SEARCH_DISPLAY_H_
#define KV_SEARCH_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "db/database.h"
#include "db/text_chain.h"
#include "platform/record_file.h"

namespace kv {

struct SearchSession;

// A document found by FetchDocument.
struct FetchedDocument {
  bool found = false;
  bool in_term = false;  // the chain lies in TERM.KV0 (else DOC.KV0)
  uint16_t record = 0;   // record number of the first block in its file
  uint16_t number = 0;   // document number
  db::Block first_block{};
};

// Where a document's pending entry lives, or will live when it is new. The
// pending-list record stays in `list_record` for a following update.
struct PendingSlot {
  bool is_new = false;  // no entry yet: prepared after the last one
  uint16_t document = 0;
  uint32_t record = 0;       // ACCESS.KV0 record of the entry (1 and up)
  size_t offset = 0;         // byte offset of the entry in that record
  uint16_t term_record = 0;  // first TERM.KV0 block of the current text; 0 = in DOC.KV0
  uint16_t serial = 0;       // the entry's position in the whole list
  uint8_t status = 0;        // status letter; 0 for a prepared new entry
  db::AccessRecord list_record{};
};

// Looks up `document` among the first (ACCESS header entry count) pending
// entries. When it has none, a new entry is prepared after the last one
// (document number, TERM record 0, serial count + 1, no status). False after
// a reported file error.
bool LookUpPending(SearchSession& session, uint16_t document, PendingSlot& slot);

// Fetches the document the current command code asks for:
//   5 (VER) and 8 (ZEIGEN): resume the selection cursor;
//   6, 7, 10, 12: the number argument (5 .. last DOC.KV0 record in use);
//   other codes: the cursor's current document.
// Writes "Dokument nicht gefunden" whenever nothing is found.
FetchedDocument FetchDocument(SearchSession& session);

// The block chain of a fetched document, from its first block on, in the
// file that block came from.
class TextChain : public db::ChainReader {
 public:
  TextChain(SearchSession& session, const FetchedDocument& document);
};

class Pager;
class SelectionMarks;

// Shows one document through `pager` (ZEIGEN, TITEL, and with `line_count`
// 0 the title line of KONTEXT), its hits marked as `marks` finds them. False
// when it was not found or after an error; the pager tells whether the user
// ended the display.
bool ShowOneDocument(SearchSession& session, Pager& pager, uint16_t line_count,
                     SelectionMarks& marks);

// ZEIGEN without (code 8) and with (code 7) a document number.
void CommandShow(SearchSession& session);
// TITEL (code 13), with an optional count of text lines.
void CommandTitles(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_DISPLAY_H_
