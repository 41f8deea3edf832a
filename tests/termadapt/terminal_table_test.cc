// The terminal table and the KVTERM.DAT the build makes of it: the generated
// file matches the table, and every predefined terminal, put into a
// configuration the way kvadapt does it, makes the screen routines send what
// its terminfo description sends.
#include "termadapt/terminal_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/default_config.h"
#include "common/screen.h"
#include "platform/console.h"
#include "termadapt/kvterm_format.h"
#include "termadapt/selection_dialog.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

// Checks the terminal table from its source text to the bytes on the screen. Table() parses the
// real table anew for each test that needs it, and the tests follow it in stages: the generated
// file against a fresh encoding, the record layout against literal bytes, the screen routines
// against the recorded expectations, and those expectations against tput. The last test feeds the
// parser small texts of its own. The screen test changes shared state, namely Config() and the
// console, and resets both.
std::vector<term::TerminalEntry> Table() {
  term::TableParse t = term::ParseTerminalTable(ReadFileBytes(KV_TERMINAL_TABLE));
  // ASSERT cannot be used in a function that returns a value, so after a parse error the calling
  // test goes on with whatever list came back.
  EXPECT_EQ(t.error, "");
  return t.terminals;
}

std::string Str(const term::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(TerminalTable, GeneratedFileHoldsTheTableAndEndsWithTheEndMark) {
  std::vector<term::TerminalEntry> table = Table();
  ASSERT_FALSE(table.empty());
  std::string file = ReadFileBytes(KV_TERMINAL_FILE);
  EXPECT_EQ(file, Str(term::EncodeTerminalFile(table)));
  // One record more than there are terminals, for the end mark. A wrong size must stop the test,
  // because the next line indexes back from the end of the file.
  ASSERT_EQ(file.size(), (table.size() + 1) * term::kRecordSize);
  EXPECT_EQ(file[file.size() - term::kRecordSize + term::kEndMarkAt], 1);
}

TEST(TerminalTable, RecordLayout) {
  term::TerminalEntry t;
  t.name = "VT";
  t.clear_screen = {1};
  t.erase_line = {2, 2};
  t.cursor = {kPlaceRow};
  t.cursor_offset = 32;
  t.init = {4};
  t.exit = {5};
  // 32 name bytes, three slots of 16, one offset byte, two more slots of 16 and 15 closing bytes
  // make 128.
  term::Record r = term::EncodeTerminal(t);
  std::string expected = "VT" + std::string(30, ' ');
  const std::string ff(16, '\xFF');
  // Slots are filled up to 16 bytes with 0xFF, so the two bytes of erase_line are followed by 14
  // of them.
  expected += "\x01" + ff.substr(1) + "\x02\x02" + ff.substr(2) + "\xFE" + ff.substr(1);
  expected += "\x20";
  expected += "\x04" + ff.substr(1) + "\x05" + ff.substr(1);
  expected += std::string(15, '\0');  // end mark 0, unused 14
  EXPECT_EQ(std::string(r.begin(), r.end()), expected);
}

// Each terminal as kvadapt copies it into the configuration, then each
// recorded terminfo output compared with what ClearScreen, EraseLineEnd and
// SetCursor send.
TEST(TerminalTable, EveryTerminalSendsWhatItsTerminfoEntrySends) {
  std::string file = ReadFileBytes(KV_TERMINAL_FILE);
  std::vector<term::TerminalEntry> table = Table();
  // Keeps the copy below inside the file: the record of terminal i starts at i * kRecordSize.
  ASSERT_EQ(file.size(), (table.size() + 1) * term::kRecordSize);
  for (size_t i = 0; i < table.size(); ++i) {
    const term::TerminalEntry& t = table[i];
    SCOPED_TRACE(t.name + " from terminfo " + t.terminfo);
    EXPECT_FALSE(t.terminfo.empty());
    term::Record rec;
    std::copy_n(file.begin() + static_cast<long>(i * term::kRecordSize), term::kRecordSize,
                rec.begin());
    // Starts from the defaults for each terminal, so that no setting of the one before can hide a
    // wrong record.
    Configuration c = DefaultConfiguration();
    adapt::TakeTerminal(rec, c.image);
    Config() = c;

    int clear = 0, el = 0, cup = 0;
    for (const term::Expectation& e : t.expectations) {
      StringConsole console;
      SetConsole(&console);
      if (e.capability == "clear") {
        ClearScreen();
        ++clear;
      } else if (e.capability == "el") {
        EraseLineEnd();
        ++el;
      } else {
        SetCursor(static_cast<uint8_t>(e.row), static_cast<uint8_t>(e.column));
        ++cup;
      }
      // Taken off before console goes out of scope, so that no pointer to it stays behind.
      SetConsole(nullptr);
      EXPECT_EQ(console.output(), Str(e.bytes)) << e.capability << " " << e.row << " " << e.column;
    }
    // Without these counts an entry with no expectations would pass unchecked. One cursor position
    // could hide an error: row 5, column 5 looks the same with the two swapped.
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(el, 1);
    EXPECT_GE(cup, 2);
  }
  // Later tests in this process must not see the settings of the last terminal.
  Config() = Configuration{};
}

// The recorded expectations against the terminfo database of this machine,
// when ncurses' tools and the entries are installed.
TEST(TerminalTable, RecordedExpectationsAreWhatTputPrints) {
  // Collects the standard output of cmd in out and returns true only for exit status 0. Appending
  // by count keeps zero bytes.
  auto run = [](const std::string& cmd, std::string& out) {
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return false;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p) == 0;
  };
  std::string out;
  if (!run("command -v tput >/dev/null && command -v infocmp >/dev/null", out)) {
    GTEST_SKIP() << "ncurses tools not installed";
  }
  int checked = 0;
  for (const term::TerminalEntry& t : Table()) {
    // The name goes unquoted into shell commands, so characters with a meaning to the shell must
    // not occur in it.
    ASSERT_EQ(t.terminfo.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.+-"),
              std::string::npos);
    if (!run("infocmp " + t.terminfo + " >/dev/null 2>&1", out)) continue;
    for (const term::Expectation& e : t.expectations) {
      // With -x, tput clear leaves out the sequence that clears the scrollback, which ClearScreen
      // is not expected to send.
      std::string args = e.capability == "clear" ? "-x -T" + t.terminfo + " clear"
                         : e.capability == "el"
                             ? "-T" + t.terminfo + " el"
                             : "-T" + t.terminfo + " cup " + std::to_string(e.row) + " " +
                                   std::to_string(e.column);
      ASSERT_TRUE(run("tput " + args, out)) << args;
      EXPECT_EQ(out, Str(e.bytes)) << args;
      ++checked;
    }
  }
  // If nothing was compared, the test shows as skipped rather than passed.
  if (checked == 0) GTEST_SKIP() << "no terminfo entry of the table installed";
}

TEST(TerminalTable, FaultsInTheTableAreReportedWithTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"clear ESC\n", "line 1: \"clear\" before the first terminal"},
      {"terminal A\n# note\nclear 1234567890123456\n", "line 3: sequence longer than 15 bytes"},
      {"terminal A\nerase ESC ROW\n", "line 2: placeholder ROW outside the cursor sequence"},
      {"terminal A\ncursor ESC xfe\n", "line 2: byte xfe would act as a placeholder or end mark"},
      {"terminal A\ninit xff\n", "line 2: byte xff would act as a placeholder or end mark"},
      {"terminal " + std::string(33, 'N') + "\n", "line 1: name must have 1 to 32 characters"},
      {"terminal A\noffset 256\n", "line 2: offset must be a number from 0 to 255"},
      {"terminal A\ncolour red\n", "line 2: unknown field \"colour\""},
      {"terminal A\nexpect cup 1 \\033\n",
       "line 2: expect needs clear, el or cup ROW COL, then the bytes"},
      {"terminal A\nexpect el \\39\n", "line 2: bad expected bytes"},
  };
  for (const Case& c : cases) {
    term::TableParse t = term::ParseTerminalTable(c.text);
    EXPECT_EQ(t.error, c.error) << c.text;
    // One fault discards the whole table, even where a valid terminal line came before it.
    EXPECT_TRUE(t.terminals.empty());
  }
  // What the notation allows: names, hexadecimal, SP, text runs; 0xFE is plain
  // outside the cursor sequence.
  term::TableParse t = term::ParseTerminalTable(
      "terminal T\nclear ESC [ 2J SP\nerase xfe DEL\ncursor RS COL ROW ASCROW ASCCOL\n");
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.terminals.size(), 1u);
  EXPECT_EQ(Str(t.terminals[0].clear_screen), "\x1B[2J ");
  EXPECT_EQ(Str(t.terminals[0].erase_line), "\xFE\x7F");
  // RS is 0x1E; the placeholders follow in the order typed, COL 0xFD, ROW 0xFE, ASCROW 0xFC and
  // ASCCOL 0xFB.
  EXPECT_EQ(Str(t.terminals[0].cursor), "\x1E\xFD\xFE\xFC\xFB");
}

}  // namespace
}  // namespace kv::test
