// Ctrl-C. A program that takes it as "cancel what is running" calls
// CatchInterrupts() at its start: from then on SIGINT only raises a flag,
// which the programs test in their listings and dialogs, and Ctrl-C typed
// while a line is being edited at a terminal does the same. In a session the
// driver starts the programs with SIGINT and SIGQUIT ignored, so that a
// Ctrl-C or Ctrl-\ typed in the instant before a program has set its own
// handling, or after it wrote its last line, ends nothing; a program that
// neither catches nor ignores Ctrl-C is interrupted (ended by SIGINT), with
// the terminal put back first.
#ifndef KV_PLATFORM_INTERRUPT_H_
#define KV_PLATFORM_INTERRUPT_H_

namespace kv {

void CatchInterrupts();
bool InterruptsCaught();
// SIGINT is ignored (inherited from the driver, or set so).
bool InterruptsIgnored();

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
