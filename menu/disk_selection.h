// WAHL: another data disk becomes the current one and the default in KVSYS.COM.
#ifndef KV_MENU_DISK_SELECTION_H_
#define KV_MENU_DISK_SELECTION_H_

#include <string_view>

namespace kv::menu {

// `argument` must be one letter A..P admitted as a data disk; KVSYS.COM is
// rewritten with it as the default disk, then it becomes the current disk.
void SelectDisk(std::string_view argument);

}  // namespace kv::menu

#endif  // KV_MENU_DISK_SELECTION_H_
