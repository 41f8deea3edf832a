// GESCHichte and ENTfernen: the search steps since the last FINDEN.
//
// Step numbers: the current step is 0, the one before it 1, and so on; the
// oldest stored step has the number of stored steps.
#ifndef KV_SEARCH_HISTORY_H_
#define KV_SEARCH_HISTORY_H_

#include "search/session.h"

namespace kv {

// GESCHichte (code 15): one line per step, oldest first, the current last.
void CommandHistory(SearchSession& session);

// ENTfernen (code 14): goes back n steps (default 1).
void CommandRemove(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_HISTORY_H_
