// Ctrl-C. A program that takes it as "cancel what is running" calls
// CatchInterrupts() at its start: from then on SIGINT only raises a flag,
// which the programs test in their listings and dialogs, and Ctrl-C typed
// while a line is being edited at a terminal does the same. A program that
// does not catch it is interrupted (ended by SIGINT), with the terminal put
// back first.
#ifndef KV_PLATFORM_INTERRUPT_H_
#define KV_PLATFORM_INTERRUPT_H_

namespace kv {

void CatchInterrupts();
bool InterruptsCaught();

// Ctrl-C was pressed since the last ClearInterrupt().
bool Interrupted();
void NoteInterrupt();
void ClearInterrupt();

// Remembers the terminal settings of stdin, so that a fatal signal (SIGTERM,
// SIGHUP, SIGQUIT) or an interruption leaves the terminal as it was found.
void GuardTerminalSettings();
// Puts the remembered settings back (no-op when none were taken).
void RestoreTerminalSettings();
// Ends the program as SIGINT would, after RestoreTerminalSettings().
[[noreturn]] void DieOfInterrupt();

}  // namespace kv

#endif  // KV_PLATFORM_INTERRUPT_H_
