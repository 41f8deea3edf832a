// The four-line help blocks of the main menu and of its entry dialog.
#ifndef KV_MENU_HELP_TEXTS_H_
#define KV_MENU_HELP_TEXTS_H_

#include <array>
#include <string_view>

namespace kv::menu {

using HelpBlock = std::array<std::string_view, 4>;

// The block under the menu screen.
const HelpBlock& GeneralHelp();
// Block of menu command `number` (1..10 in the command table); HILFE's own
// block for any other number.
const HelpBlock& MenuCommandHelp(int number);
// Block of entry dialog command `number` (1..5); HILFE's block otherwise.
const HelpBlock& DialogCommandHelp(int number);

}  // namespace kv::menu

#endif  // KV_MENU_HELP_TEXTS_H_
