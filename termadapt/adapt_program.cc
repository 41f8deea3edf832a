#include "termadapt/adapt_program.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "termadapt/config_file.h"
#include "termadapt/selection_dialog.h"
#include "termadapt/terminal_list.h"

namespace kv {

int RunAdaptProgram() {
  adapt::ConfigImage image{};
  std::optional<std::string> config_name = adapt::AskDriveAndReadConfig(image);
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
