/*
 * Runs the menu from start to end: it claims the session, loads the configuration, draws the
 * screen unless an entry is resumed, and enters the command loop. The loop leaves its result in
 * MenuState, whose follow_up decides the batch file written and whether the terminal is ended.
 */
#include "menu/menu_program.h"

#include "common/batch.h"
#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/screen.h"
#include "menu/command_loop.h"
#include "menu/menu_screen.h"
#include "menu/menu_state.h"
#include "menu/menu_texts.h"
#include "menu/next_steps.h"
#include "menu/station_row.h"
#include "platform/session_lock.h"
#include "platform/session_note.h"

namespace kv {

int RunMenuProgram() {
  using namespace menu;
  SessionGuard session;
  if (!session.Claim(0)) return kInUseExitStatus;
  ClearErrorFlag();
  if (!LoadConfiguration()) {
    // No earlier KV0.BAT may run again.
    WriteMenuBatch(kFollowNothing);
    return 0;
  }
  // The second claim has to wait for the configuration, which names the default disk.
  if (!session.Claim(Config().DefaultDisk())) return kInUseExitStatus;
  StartTerminal();
  InitDiskSelection();

  MenuState state;
  state.resume = ClearStationRowAtStart();
  if (!state.resume) {
    DrawMenuScreen();
    // After an update ended by Ctrl-C, that; after one that ended, its
    // summary.
    if (FollowsInterruptedUpdate()) {
      ShowMessage(text::kUpdateInterrupted);
    } else {
      ShowUpdateSummaryAfterUpdate();
    }
  }
  RunCommandLoop(state);

  // Before both uses of follow_up: after an error no follow-up runs and the terminal is ended.
  if (ErrorFlag()) state.follow_up = kFollowNothing;
  WriteMenuBatch(state.follow_up);
  if (state.follow_up != kFollowUpdate && state.follow_up != kFollowSearch) EndTerminal();
  return 0;
}

}  // namespace kv
