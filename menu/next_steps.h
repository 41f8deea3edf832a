// The lines that lead a person from a new data disk to a first search and
// say what the disk-wide commands have done. Shown only at a terminal
// (Console::IsTerminal); a session in a pipe gets the menu's screens alone.
#ifndef KV_MENU_NEXT_STEPS_H_
#define KV_MENU_NEXT_STEPS_H_

#include <cstdint>

namespace kv::menu {

// The line below the message line.
inline constexpr uint8_t kNextStepLine = 21;

// On a data disk without a database: the refusal on the message line (no
// bell) and, on line 21, the commands that make one and search it.
void ShowFirstStepsIfUnprepared();
// Line 21 again, after "Aktuelle Datenplatte nicht vorbereitet".
void ShowFirstSteps();
// Clears line 21 when ShowFirstSteps wrote it (the disk may have changed).
void ClearFirstSteps();

// On the message line, after a preparation: the disk and the next steps.
void ShowPrepared();

// At the start of the menu after the index update (the menu's last batch
// file led to it): on the message line, how many documents the index now
// makes searchable and how many still wait. Nothing when the database
// cannot be read quietly or the update stopped inside its last phase.
void ShowUpdateSummaryAfterUpdate();

}  // namespace kv::menu

#endif  // KV_MENU_NEXT_STEPS_H_
