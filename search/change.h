// VERaendern (a document out to the word processor and back) and LOESCHEN.
#ifndef KV_SEARCH_CHANGE_H_
#define KV_SEARCH_CHANGE_H_

#include <cstdint>

namespace kv {

struct SearchSession;
struct PendingSlot;

// VERaendern without (code 5) and with (code 6) a document number. On success
// the work file holds the text, station row 0 is (document, 0, 2), the command
// code stays 5 or 6 and the number of the document handed over is returned;
// the caller then saves the session and leaves for the word processor. On any
// refusal the command code becomes 21 and 0 is returned.
uint16_t CommandChange(SearchSession& session);

// LOESCHEN without (code 9) and with (code 10) a document number.
void CommandDelete(SearchSession& session);

// Start-up, after a session left for VERaendern: copies the work file back
// into TERM.KV0 as the document's new text and records it in the pending list.
void CopyBackWorkFile(SearchSession& session);

// Sets status and marker "U" of the entry found by LookUpPending, writes its
// pending-list record, raises the entry count when the entry is new and writes
// the ACCESS.KV0 header.
void UpdatePendingEntry(SearchSession& session, PendingSlot& slot, uint8_t status);

}  // namespace kv

#endif  // KV_SEARCH_CHANGE_H_
