#include "termadapt/adapt_program.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/session_lock.h"
#include "termadapt/config_file.h"
#include "termadapt/selection_dialog.h"
#include "termadapt/terminal_list.h"

namespace kv {

int RunAdaptProgram() {
  SessionGuard session;
  if (!session.Claim(0)) return kInUseExitStatus;
  adapt::ConfigImage image{};
  const std::optional<char> drive = adapt::AskDrive();
  // The copy being adapted is locked too: its configuration is not changed
  // under a session that works there (its program directory or a disk).
  if (drive && !session.Claim(*drive)) return kInUseExitStatus;
  std::optional<std::string> config_name;
  if (drive) config_name = adapt::ReadConfig(*drive, image);
  bool written = false;
  if (config_name) {
    std::optional<std::vector<term::Record>> list = adapt::ReadTerminalList();
    if (list && adapt::RunSelection(*list, image)) {
      written = adapt::WriteConfig(*config_name, image);
    }
  }
  TheConsole().Flush();
  return written ? 0 : 1;
}

}  // namespace kv
