// INDEX: paged listing of the keywords of INV.KV0 from a given word on.
#ifndef KV_SEARCH_INDEX_BROWSE_H_
#define KV_SEARCH_INDEX_BROWSE_H_

namespace kv {

struct SearchSession;

// INDEX (code 16): from the first key not smaller than the argument prefix,
// 23 keys per page, each with its document count or " (S)"; "Genug gesehen? "
// between pages, "Ende. Keine Worte mehr" at the end of the leaves.
void CommandIndex(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_INDEX_BROWSE_H_
