// Placeholders for the display, index browsing, change/delete and save
// commands while their sources are not in the tree yet; each block is built
// only when the matching source is missing (see CMakeLists.txt).
#include "common/screen.h"
#include "search/change.h"
#include "search/display.h"
#include "search/index_browse.h"
#include "search/save.h"
#include "search/session.h"

namespace kv {

#ifdef KV_SEARCH_STUB_display
PendingSlot LookUpPending(SearchSession&, uint16_t) { return {}; }
FetchedDocument FetchDocument(SearchSession&) { return {}; }
void CommandShow(SearchSession&) {}
void CommandTitles(SearchSession&) {}
#endif

#ifdef KV_SEARCH_STUB_index_browse
void CommandIndex(SearchSession&) {}
#endif

#ifdef KV_SEARCH_STUB_change
uint16_t CommandChange(SearchSession& s) {
  s.command.code = kCodeIgnored;
  return 0;
}
void CommandDelete(SearchSession&) {}
void CopyBackWorkFile(SearchSession&) {}
void UpdatePendingEntry(SearchSession&, PendingSlot&, uint8_t) {}
#endif

#ifdef KV_SEARCH_STUB_save
void CommandSave(SearchSession&) {}
#endif

}  // namespace kv
