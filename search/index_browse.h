// INDEX: paged listing of the keywords of INV.KV0 from a given word on.
#ifndef KV_SEARCH_INDEX_BROWSE_H_
#define KV_SEARCH_INDEX_BROWSE_H_

#include "db/index_reader.h"

namespace kv {

struct SearchSession;

// INDEX (code 16): from the first key not smaller than the argument prefix,
// 23 keys per page, each with its document count or " (S)"; "Genug gesehen? "
// between pages, "Ende. Keine Worte mehr" at the end of the leaves. With a
// family form (WORT~, ...) the words it takes.
void CommandIndex(SearchSession& session);

// INDEX's pages: an empty line before each page of 23 entries, the question
// between pages.
class IndexPager {
 public:
  // Lists the entry at `pos` (a document entry with the count of its last
  // portion, `pos` left there), after the question when the page is full.
  // False when the user has seen enough or after a reported error.
  bool Next(SearchSession& session, db::IndexPosition& pos);
  // "Ende. Keine Worte mehr" (after an empty line when nothing was listed).
  void End();

 private:
  int lines_ = 0;
  bool started_ = false;
};

}  // namespace kv

#endif  // KV_SEARCH_INDEX_BROWSE_H_
