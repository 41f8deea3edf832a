// The screen of a program's code run for a command-line tool: what the code
// writes is kept as lines of text instead of reaching the terminal, and its
// questions read the answers the tool has scripted.
#ifndef KV_CLI_SCREEN_CAPTURE_H_
#define KV_CLI_SCREEN_CAPTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kv::cli {

// Installed as the console for its lifetime. The terminal's sequences are
// dropped; a cursor placed on a line starts a new line of text.
class ScreenCapture : public StringConsole {
 public:
  ScreenCapture();
  ~ScreenCapture() override;
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  void WriteControl(std::string_view) override {}
  void MarkCursor(size_t) override { Write("\r\n"); }

  // The lines written since the last Take(), in UTF-8: control characters
  // left out, trailing blanks cut, empty lines dropped. Forgets them.
  std::vector<std::string> Take();
};

// Writes each line to stderr after "belmora: ".
void ReportLines(const std::vector<std::string>& lines);

}  // namespace kv::cli

#endif  // KV_CLI_SCREEN_CAPTURE_H_
