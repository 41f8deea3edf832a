// The terminal's standout form (terminfo smso / rmso), with which the search
// marks what it found.
//
// Only when stdin and stdout are a terminal that the line editor can drive
// (TERM set, not "dumb", described in the terminal database) and the
// description has both strings; otherwise both are empty and nothing is
// marked, so that a session on pipes or files writes the same bytes as ever.
// The strings are looked up once, on first use. Tests set their own.
#ifndef KV_PLATFORM_STANDOUT_H_
#define KV_PLATFORM_STANDOUT_H_

#include <string>

namespace kv {

struct Standout {
  std::string on;   // starts the standout form
  std::string off;  // ends it
  bool usable() const { return !on.empty() && !off.empty(); }
};

const Standout& TerminalStandout();

// Replaces what TerminalStandout() gives (tests); nullptr goes back to the
// terminal's own.
void SetStandout(const Standout* standout);

}  // namespace kv

#endif  // KV_PLATFORM_STANDOUT_H_
