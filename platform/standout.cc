#include "platform/standout.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

const Standout* g_override = nullptr;

// A terminfo string capability: empty when the description lacks it.
std::string Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

const char* DrivenTerminal() {
  if (::isatty(0) != 1 || ::isatty(1) != 1) return nullptr;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;
  return term;
}

Standout LookUp() {
  Standout s;
  const char* term = DrivenTerminal();
  if (term == nullptr) return s;
  // A description of our own, put back afterwards: the line editor keeps
  // the one it set up.
  TERMINAL* const before = cur_term;
  int status = 0;
  if (setupterm(term, 1, &status) != OK) {
    set_curterm(before);
    return s;
  }
  s.on = Capability("smso");
  s.off = Capability("rmso");
  TERMINAL* const mine = set_curterm(before);
  if (mine != before) del_curterm(mine);
  if (!s.usable()) s = Standout{};
  return s;
}

}  // namespace

const Standout& TerminalStandout() {
  if (g_override != nullptr) return *g_override;
  static const Standout terminal = LookUp();
  return terminal;
}

void SetStandout(const Standout* standout) { g_override = standout; }

}  // namespace kv
