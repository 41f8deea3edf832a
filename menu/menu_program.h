// The main menu program kvmeny.
#ifndef KV_MENU_MENU_PROGRAM_H_
#define KV_MENU_MENU_PROGRAM_H_

namespace kv {

// Start-up, command loop and end; writes KV0.BAT. Returns the exit status of
// the process (0).
int RunMenuProgram();

}  // namespace kv

#endif  // KV_MENU_MENU_PROGRAM_H_
