// What the main menu program keeps for its whole run.
#ifndef KV_MENU_MENU_STATE_H_
#define KV_MENU_MENU_STATE_H_

namespace kv::menu {

// What KV0.BAT runs after the menu.
enum FollowUp : int {
  kFollowNothing = 0,
  kFollowWriteDocument = 1,
  kFollowEditSynonyms = 2,
  kFollowEditStopWords = 3,
  kFollowUpdate = 4,
  kFollowSearch = 5,
};

struct MenuState {
  bool quit = false;
  int follow_up = kFollowNothing;
  // Set at start when station 0 was writing a new document: the loop starts
  // in the entry dialog.
  bool resume = false;
};

}  // namespace kv::menu

#endif  // KV_MENU_MENU_STATE_H_
