// ABSPeichern: saving documents into the numbered text files SAVEnnnn.KV0.
#ifndef KV_SEARCH_SAVE_H_
#define KV_SEARCH_SAVE_H_

namespace kv {

struct SearchSession;

// ABSPeichern without (code 11, the whole selection) and with (code 12) a
// document number: the save dialog, then the documents through the writer.
void CommandSave(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_SAVE_H_
