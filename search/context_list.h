// KONTEXT: the selection listed like TITEL, each title followed by one line
// of at most 79 columns with the first hit of the document's text and the
// words around it, the hits marked as in ZEIGEN (a hit after the title line
// is taken first; a text without a hit shows the start of its body). Paged
// like TITEL; Ctrl-C stops it.
#ifndef KV_SEARCH_CONTEXT_LIST_H_
#define KV_SEARCH_CONTEXT_LIST_H_

namespace kv {

struct SearchSession;

// KONTEXT (code 22).
void CommandContext(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_CONTEXT_LIST_H_
