// EINGABE: the document entry dialog (SCHREIB, KOPIE, LESE, BEENDEN, HILFE).
#ifndef KV_MENU_ENTRY_DIALOG_H_
#define KV_MENU_ENTRY_DIALOG_H_

#include "menu/menu_state.h"

namespace kv::menu {

// Runs the dialog until SCHREIB or a KOPIE that found its document (quit flag
// and follow-up code 1 set in `state`), BEENDEN, the end of input, or a
// reported error. Closes every file it opened.
void RunEntryDialog(MenuState& state);

}  // namespace kv::menu

#endif  // KV_MENU_ENTRY_DIALOG_H_
