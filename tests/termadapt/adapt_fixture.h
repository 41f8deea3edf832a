// Shared set-up of the terminal adaptation tests: a program directory whose
// drive A holds a copy of the system (the delivered KVSYS.COM), a KVTERM.DAT
// made to measure, and the screen texts of the dialog as the user sees them.
#ifndef KV_TESTS_TERMADAPT_ADAPT_FIXTURE_H_
#define KV_TESTS_TERMADAPT_ADAPT_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config.h"
#include "common/default_config.h"
#include "platform/console.h"
#include "termadapt/adapt_program.h"
#include "termadapt/terminal_table.h"
#include "tests/support/test_env.h"

namespace kv::test {

inline const std::string kSeparator = "\r\n\r\n\r\n\r\n";
inline const std::string kBadValue = "\r\n\aBad value. Try again!\r\n";
inline const std::string kDriveQuestion = kSeparator +
                                          "On which logical disk is the Korvex copy, that\r\n"
                                          "you want to adapt?\r\n"
                                          "\r\n"
                                          "Enter the letter of the disk (A,B,...,P) : ";
inline const std::string kHeading =
    kSeparator + "Adaptation to the proper display terminal\r\n\r\n";
inline const std::string kPageEnd =
    "\r\n"
    "If you have one of the terminals named above, you\r\n"
    "need only specify its number and press RETURN.\r\n"
    "Otherwise, just press RETURN.\r\n"
    "\r\n"
    "Please give your choice: ";
inline const std::string kSorry =
    "\r\n"
    "Sorry, these are all the predefined terminals.\r\n"
    "Do you want to define the codes manually (Y/N) ? ";

// "TERMINAL 7" padded to 32 characters.
inline std::string TerminalName(int n) {
  std::string s = "TERMINAL " + std::to_string(n);
  s.resize(32, ' ');
  return s;
}

// Terminal n: clear {n}, erase ESC K, cursor ESC = ROW COL, offset n,
// init "I" n, exit "E" n.
inline term::TerminalEntry NumberedTerminal(int n) {
  term::TerminalEntry t;
  t.name = TerminalName(n);
  const uint8_t b = static_cast<uint8_t>(n);
  t.clear_screen = {b};
  t.erase_line = {0x1B, 'K'};
  t.cursor = {0x1B, '=', kPlaceRow, kPlaceCol};
  t.cursor_offset = b;
  t.init = {'I', b};
  t.exit = {'E', b};
  return t;
}

// Lines "  n  TERMINAL n..." for terminals first..last.
inline std::string PageLines(int first, int last) {
  std::string s;
  for (int n = first; n <= last; ++n) {
    std::string num = std::to_string(n);
    s += std::string(3 - num.size(), ' ') + num + "  " + TerminalName(n) + "\r\n";
  }
  return s;
}

inline std::string Selected(int n) {
  return kSeparator + "You selected: " + TerminalName(n) + "\r\n\r\nIs this OK (Y/N) ? ";
}

class AdaptTest : public ProgramDirTest {
 protected:
  void SetUp() override { WriteFileBytes(dir_.Path("A/KVSYS.COM"), original_); }

  void WriteTerminals(const std::vector<term::TerminalEntry>& list, bool end_mark = true) {
    term::Bytes file = term::EncodeTerminalFile(list);
    if (!end_mark) file.resize(file.size() - term::kRecordSize);
    WriteFileBytes(dir_.Path("KVTERM.DAT"), std::string(file.begin(), file.end()));
  }
  void WriteNumberedTerminals(int count) {
    std::vector<term::TerminalEntry> list;
    for (int n = 1; n <= count; ++n) list.push_back(NumberedTerminal(n));
    WriteTerminals(list);
  }

  // Runs kvadapt on `input`; returns its screen output.
  std::string Run(const std::string& input) {
    StringConsole console(input);
    SetConsole(&console);
    rc_ = RunAdaptProgram();
    SetConsole(nullptr);
    return console.output();
  }

  std::string ConfigFile() { return ReadFileBytes(dir_.Path("A/KVSYS.COM")); }

  // The original configuration with one terminal's settings put in.
  std::string Adapted(const term::TerminalEntry& t) {
    Configuration c = DefaultConfiguration();
    c.SetSequence(Sequence::kClearScreen, t.clear_screen);
    c.SetSequence(Sequence::kEraseLine, t.erase_line);
    c.SetSequence(Sequence::kCursor, t.cursor);
    c.SetSequence(Sequence::kInit, t.init);
    c.SetSequence(Sequence::kExit, t.exit);
    c.image[kCursorOffsetAt] = t.cursor_offset;
    return ConfigBytes(c);
  }

  const std::string original_ = ConfigBytes(DefaultConfiguration());
  int rc_ = -1;
};

}  // namespace kv::test

#endif  // KV_TESTS_TERMADAPT_ADAPT_FIXTURE_H_
