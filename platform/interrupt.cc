/*
 * Turns SIGINT into a flag that callers poll and clear, and keeps a copy of stdin's terminal
 * settings to put back before a signal ends the process. Handlers and normal code share state
 * through volatile sig_atomic_t flags.
 */
#include "platform/interrupt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

namespace kv {
namespace {

volatile sig_atomic_t g_interrupted = 0;
bool g_caught = false;

struct termios g_settings;
volatile sig_atomic_t g_have_settings = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// The default action is restored before the raise, so the parent still sees a death by this
// signal.
void OnFatalSignal(int sig) {
  if (g_have_settings) ::tcsetattr(0, TCSANOW, &g_settings);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the flag
  ::sigaction(SIGINT, &sa, nullptr);
  g_caught = true;
}

bool InterruptsCaught() { return g_caught; }

bool InterruptsIgnored() {
  struct sigaction old = {};
  return ::sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

bool Interrupted() { return g_interrupted != 0; }
void NoteInterrupt() { g_interrupted = 1; }
void ClearInterrupt() { g_interrupted = 0; }

void GuardTerminalSettings() {
  if (g_have_settings || ::isatty(0) != 1) return;
  if (::tcgetattr(0, &g_settings) != 0) return;
  // Set only once g_settings is filled, so a handler never restores half-read settings.
  g_have_settings = 1;
  struct sigaction sa = {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old = {};
    ::sigaction(sig, nullptr, &old);
    // A signal inherited as ignored stays ignored.
    if (old.sa_handler == SIG_DFL) ::sigaction(sig, &sa, nullptr);
  }
}

void RestoreTerminalSettings() {
  if (g_have_settings) ::tcsetattr(0, TCSANOW, &g_settings);
}

void DieOfInterrupt() {
  RestoreTerminalSettings();
  ::signal(SIGINT, SIG_DFL);
  ::raise(SIGINT);
  // Reached only if the raise returns, as when SIGINT is blocked.
  _exit(128 + SIGINT);
}

}  // namespace kv
