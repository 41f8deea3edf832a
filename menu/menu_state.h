// What the main menu program keeps for its whole run.
#ifndef KV_MENU_MENU_STATE_H_
#define KV_MENU_MENU_STATE_H_

#include "common/batch.h"

namespace kv::menu {

struct MenuState {
  bool quit = false;
  int follow_up = kFollowNothing;
  // Set at start when station 0 was writing a new document: the loop starts
  // in the entry dialog.
  bool resume = false;
};

}  // namespace kv::menu

#endif  // KV_MENU_MENU_STATE_H_
