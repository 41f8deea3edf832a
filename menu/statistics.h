// PLATTE: the statistics of the current database.
#ifndef KV_MENU_STATISTICS_H_
#define KV_MENU_STATISTICS_H_

namespace kv::menu {

// Shows disk letter, database title, searchable documents, size and pending
// documents, waits for RETURN and draws the menu again. After a reported file
// error it stops at once (the error flag ends the menu loop).
void ShowStatistics();

}  // namespace kv::menu

#endif  // KV_MENU_STATISTICS_H_
