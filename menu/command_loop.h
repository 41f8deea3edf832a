// The menu's command table, its loop and the dispatch of each command.
#ifndef KV_MENU_COMMAND_LOOP_H_
#define KV_MENU_COMMAND_LOOP_H_

#include <string_view>

#include "menu/menu_state.h"

namespace kv::menu {

inline constexpr std::string_view kCommandTable =
    "EINGABE$INFO$PLATTE$HILFE$\232BER$VOR$BEENDEN$LEER$SYN$WAHL$$";

enum MenuCommand {
  kEingabe = 1,
  kInfo = 2,
  kPlatte = 3,
  kHilfe = 4,
  kUber = 5,
  kVor = 6,
  kBeenden = 7,
  kLeer = 8,
  kSyn = 9,
  kWahl = 10,
};

// Runs commands while neither the error flag nor the quit flag is set. The
// end of input ends the loop as BEENDEN does.
void RunCommandLoop(MenuState& state);

}  // namespace kv::menu

#endif  // KV_MENU_COMMAND_LOOP_H_
