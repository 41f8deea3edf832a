// Synonym search: SYNonyme EIN/AUS and the expansion of synonym entries.
//
// The synonym groups live in INV.KV0 beside the document entries: the main
// word of a group has a type-2 entry listing the other words of the group,
// every member a type-3 entry naming the main word.
#ifndef KV_SEARCH_SYNONYM_SEARCH_H_
#define KV_SEARCH_SYNONYM_SEARCH_H_

#include "db/index_reader.h"
#include "search/session.h"

namespace kv {

struct StepState;

// SYNonyme (codes 19, 20): the argument matched against "EIN$AUS$$".
void CommandSynonyms(SearchSession& session);

// Expands the type-2 or type-3 entry at `pos` (synonym search on): applies
// the main word (for a member) and the other members of the group with the
// step's operation, each without further expansion, and lists them. `pos` is
// left where it was. False after a reported error.
bool ExpandSynonyms(SearchSession& session, StepState& step, const db::IndexPosition& pos);

}  // namespace kv

#endif  // KV_SEARCH_SYNONYM_SEARCH_H_
