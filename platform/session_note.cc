/*
 * Splits the driver's entry at its equals sign and checks that the environment holds exactly that
 * value under that name.
 */
#include "platform/session_note.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace kv {

bool FollowsInterruptedUpdate() {
  const std::string_view entry = kUpdateInterruptedEntry;
  const size_t eq = entry.find('=');
  const std::string name(entry.substr(0, eq));
  const char* value = std::getenv(name.c_str());
  return value != nullptr && entry.substr(eq + 1) == value;
}

}  // namespace kv
