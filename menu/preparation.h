// VOR: an empty database on the current data disk.
#ifndef KV_MENU_PREPARATION_H_
#define KV_MENU_PREPARATION_H_

namespace kv::menu {

// Asks for confirmation when DOC.KV0 exists, then for the title, and creates
// DOC.KV0 (records 0, 1, 4), ACCESS.KV0 (its header), empty TERM.KV0 and
// DUMMY1.KV0, and deletes INV.KV0. Stops at the first reported file error.
void PrepareDisk();

}  // namespace kv::menu

#endif  // KV_MENU_PREPARATION_H_
