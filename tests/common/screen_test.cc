/*
 * Compares the exact bytes that the screen functions send to a terminal described by the global
 * configuration: cursor, erase and clear sequences, numbers, banners and the prompt. Each test
 * first puts the sequences or the default configuration it relies on into Config(), then calls the
 * functions and collects their output from a string console.
 */
#include "common/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "platform/console.h"

namespace kv::test {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    SetConsole(&console_);
  }
  // The console is a member of the fixture, so the global pointer to it is dropped before the
  // fixture is destroyed.
  void TearDown() override {
    SetConsole(nullptr);
    ResetRunState();
  }
  // Emptying the console after each look lets the next comparison see just the bytes sent since
  // then.
  std::string Take() {
    std::string out = console_.output();
    console_.ClearOutput();
    return out;
  }
  StringConsole console_;
};

// Row and column count from 0 and the offset is added to both. The binary placeholders send one
// byte, 20 + 32 = 0x34; the ASCII ones send two decimal digits, 23 + 1 = "24". Bytes wrap: 250 +
// 10 = 260 gives 4. The sequence decides which coordinate goes first.
TEST_F(ScreenTest, SetCursorPlaceholdersAndOffsets) {
  struct Case {
    std::vector<uint8_t> sequence;
    uint8_t offset, row, column;
    std::string bytes;
  };
  const Case cases[] = {
      {{0x1B, '=', kPlaceRow, kPlaceCol}, 32, 20, 0, "\x1B=\x34\x20"},
      {{0x1B, '[', kPlaceAscRow, ';', kPlaceAscCol, 'H'}, 0, 5, 12, "\x1B[05;12H"},
      {{0x1B, '[', kPlaceAscRow, ';', kPlaceAscCol, 'H'}, 1, 0, 0, "\x1B[01;01H"},
      {{0x1B, '[', kPlaceAscRow, ';', kPlaceAscCol, 'H'}, 1, 23, 79, "\x1B[24;80H"},
      {{kPlaceCol, kPlaceRow}, 0, 1, 2, "\x02\x01"},
      {{kPlaceRow}, 250, 10, 0, "\x04"},  // modulo 256
      {{}, 1, 3, 3, ""},
  };
  for (const Case& c : cases) {
    Config().SetSequence(Sequence::kCursor, c.sequence);
    Config().image[kCursorOffsetAt] = c.offset;
    SetCursor(c.row, c.column);
    EXPECT_EQ(Take(), c.bytes) << int(c.row) << "," << int(c.column);
  }
}

TEST_F(ScreenTest, ClearLineAndSequences) {
  const uint8_t cursor[] = {0x1B, '=', kPlaceRow, kPlaceCol};
  const uint8_t erase[] = {0x1B, 'T'};
  const uint8_t clear[] = {0x1A, kPlaceRow, kPlaceAscCol};  // no placeholders outside the cursor
  Config().SetSequence(Sequence::kCursor, cursor);
  Config().SetSequence(Sequence::kEraseLine, erase);
  Config().SetSequence(Sequence::kClearScreen, clear);
  Config().SetSequence(Sequence::kInit, {});
  Config().SetSequence(Sequence::kExit, {});
  Config().image[kCursorOffsetAt] = 32;
  ClearLine(20);
  EXPECT_EQ(Take(), "\x1B=\x34\x20\x1BT");
  StartTerminal();
  EndTerminal();
  EXPECT_EQ(Take(), "");
  ClearScreen();
  EXPECT_EQ(Take(), "\x1A\xFE\xFB");
  // A full slot of 15 bytes is sent whole; the writer cut the 16th.
  std::vector<uint8_t> sixteen(16, 'x');
  Config().SetSequence(Sequence::kInit, sixteen);
  StartTerminal();
  EXPECT_EQ(Take(), std::string(15, 'x'));
}

// The output joins "07", "42", " 255", "12345" and "3": the width pads with blanks but does not
// cut a longer number.
TEST_F(ScreenTest, NumbersAndDigits) {
  WriteTwoDigits(7);
  WriteTwoDigits(42);
  WriteNumber(255, 4);
  WriteNumber(12345, 4);
  WriteNumber(3);
  EXPECT_EQ(Take(), "0742 255123453");
}

// The rule is as long as title and subtitle together, blanks included. Both titles are 22 wide, so
// the subtitles of 24, 14 and 19 characters give 46, 36 and 41 dashes.
TEST_F(ScreenTest, BannerWidths) {
  Config() = DefaultConfiguration();
  const std::string clear = "\x1B[H\x1B[2J";
  ShowBanner(msg::kMenuSubtitle);
  EXPECT_EQ(Take(), clear + "Belmora" + std::string(15 + 24, ' ') + "\r\n" + std::string(46, '-') +
                        "\r\n\r\n");
  ShowBanner("  Installation", msg::kInstallBannerTitle);
  EXPECT_EQ(Take(),
            clear + "Korvex  Ver 3.1         Installation\r\n" + std::string(36, '-') + "\r\n\r\n");
  ShowBanner("  Informationssuche");
  std::string out = Take();
  EXPECT_NE(out.find("\r\n" + std::string(41, '-') + "\r\n"), std::string::npos);
}

// The prompt ends without a line break, so the bell and the next text follow it directly; the \r\n
// comes from WriteLine.
TEST_F(ScreenTest, PromptLineAndBell) {
  Config() = DefaultConfiguration();
  InitDiskSelection();
  WritePrompt();
  Bell();
  WriteLine("x");
  EXPECT_EQ(Take(),
            "Datenplatte: A. Befehl eingeben: \a"
            "x\r\n");
}

}  // namespace
}  // namespace kv::test
