/*
 * Collects a program's screen output and hands it back as cleaned UTF-8 lines. The constructor
 * installs the object as console and the destructor takes it out again, so no pointer to a dead
 * object stays behind.
 */
#include "cli/screen_capture.h"

#include <cstdio>

#include "platform/codepage.h"

namespace kv::cli {

ScreenCapture::ScreenCapture() : StringConsole({}, /*echo=*/true) { SetConsole(this); }

ScreenCapture::~ScreenCapture() { SetConsole(nullptr); }

std::vector<std::string> ScreenCapture::Take() {
  std::vector<std::string> lines;
  std::string line;
  auto end_line = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(Cp437ToUtf8(line));
    line.clear();
  };
  for (const char c : output()) {
    // CR LF ends the line twice; the second call finds it empty and adds nothing.
    if (c == '\n' || c == '\r') {
      end_line();
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      line.push_back(c);
    }
  }
  end_line();
  ClearOutput();
  return lines;
}

void ReportLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "belmora: %s\n", line.c_str());
}

}  // namespace kv::cli
