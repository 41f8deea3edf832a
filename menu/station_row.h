// The menu's own work on station row 0 of the ACCESS header.
#ifndef KV_MENU_STATION_ROW_H_
#define KV_MENU_STATION_ROW_H_

namespace kv::menu {

// At start: when ACCESS.KV0 exists, clears the station row (0, 0, 0) and
// tells whether it said a new document was being written (state 1). A failed
// step is reported (error flag) and answers false.
bool ClearStationRowAtStart();

// Before the word processor edits the stop word or synonym file: state 3.
// Without ACCESS.KV0 shows "Aktuelle Datenplatte nicht vorbereitet".
void MarkStationRowListEdit();

}  // namespace kv::menu

#endif  // KV_MENU_STATION_ROW_H_
