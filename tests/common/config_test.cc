#include "common/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/default_config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "platform/console.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class ConfigTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  StringConsole console_;
};

TEST_F(ConfigTest, LoadsRecordZero) {
  Configuration c = DefaultConfiguration();
  c.SetString(kWordProcessorAt, 8, "VI");
  test::WriteFileBytes(dir_.Path("KVSYS.COM"), test::ConfigBytes(c) + "tail");
  ASSERT_TRUE(LoadConfiguration());
  EXPECT_EQ(Config().image, c.image);
  EXPECT_EQ(Config().WordProcessor(), "VI");
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(console_.output(), "");
}

// The layout of KVSYS.COM byte for byte, with the offsets written out here
// rather than taken from the constants: a file laid out by hand is read field
// by field, and the delivered configuration holds its values where the file
// has them.
TEST_F(ConfigTest, FieldsLieAtTheirOffsets) {
  std::string file(1280, '\0');
  auto put = [&](size_t at, std::string_view bytes) { file.replace(at, bytes.size(), bytes); };
  file[0x000 + 'a'] = 'b';        // display table
  put(0x100 + 2 * 'x', "\x0AX");  // character table: class, mapped
  file[0x300 + 'q'] = 'Q';        // title translation table
  put(0x420, "\x1B[2J\xFF");      // clear-screen sequence
  file[0x450] = 32;               // cursor offset
  file[0x45F + 2] = 1;            // data-disk flag of C
  put(0x46F, "C");                // default data disk
  file[0x477] = 3;                // save line end: CR only
  put(0x478, "\x04WORD");         // word processor
  put(0x481,
      "\x03"
      "DOC");                              // work file extension
  put(0x485, "\x02>>");                    // line prefix
  put(0x489, "\x03###");                   // document separator
  put(0x490, "\x05Trenn");                 // separator label
  put(0x497, std::string("\x2C\x01", 2));  // header skip count 300
  file[0x499] = 1;                         // generated lines end with CR
  test::WriteFileBytes(dir_.Path("KVSYS.COM"), file);
  ASSERT_TRUE(LoadConfiguration());
  const Configuration& c = Config();
  EXPECT_EQ(c.DisplayChar('a'), 'b');
  EXPECT_EQ(c.CharClass('x'), 10);
  EXPECT_EQ(c.MappedChar('x'), 'X');
  EXPECT_EQ(c.TitleChar('q'), 'Q');
  const std::span<const uint8_t> clear = c.SequenceSlot(Sequence::kClearScreen);
  EXPECT_EQ(std::string(clear.begin(), clear.begin() + 5), "\x1B[2J\xFF");
  EXPECT_EQ(c.CursorOffset(), 32);
  EXPECT_TRUE(c.IsDataDisk('C'));
  EXPECT_FALSE(c.IsDataDisk('A'));
  EXPECT_EQ(c.DefaultDisk(), 'C');
  EXPECT_TRUE(c.SaveLineEndCrOnly());
  EXPECT_EQ(c.WordProcessor(), "WORD");
  EXPECT_EQ(c.WorkExtension(), "DOC");
  EXPECT_EQ(c.LinePrefix(), ">>");
  EXPECT_EQ(c.DocumentSeparator(), "###");
  EXPECT_EQ(c.SeparatorLabel(), "Trenn");
  EXPECT_EQ(c.HeaderSkip(), 300);
  EXPECT_TRUE(c.LineEndCrOnly());

  const std::string delivered = test::ConfigBytes(DefaultConfiguration());
  ASSERT_EQ(delivered.size(), 1280u);
  EXPECT_EQ(delivered.substr(0x45F, 1), "\x01");  // drive A admitted
  EXPECT_EQ(delivered.substr(0x46F, 8), "AAAAAAAA");
  EXPECT_EQ(delivered.substr(0x478, 7),
            "\x06"
            "EDITOR");
  EXPECT_EQ(delivered.substr(0x481, 4), "\x03TXT");
  EXPECT_EQ(delivered.substr(0x489, 6), "\x05%%%%%");
  EXPECT_EQ(delivered.substr(0x490, 6), "\x05%%%%%");
  EXPECT_EQ(delivered.substr(0x497, 3), std::string(3, '\0'));  // no header, CR LF
  for (size_t slot = 0x400; slot < 0x450; slot += 16) EXPECT_EQ(delivered[slot + 15], '\xFF');
}

TEST_F(ConfigTest, MissingFileWritesOneLineAndSendsNothing) {
  ::unlink(dir_.Path("KVSYS.COM").c_str());
  EXPECT_FALSE(LoadConfiguration());
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(console_.output(), "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n");
  EXPECT_EQ(Config().image, (std::array<uint8_t, kConfigSize>{}));
}

TEST_F(ConfigTest, FieldAccessorsCutOverlongLengths) {
  Configuration c;
  c.image[kWordProcessorAt] = 200;  // damaged length byte
  for (size_t i = 1; i <= 8; ++i) c.image[kWordProcessorAt + i] = 'W';
  EXPECT_EQ(c.WordProcessor(), "WWWWWWWW");
  c.SetString(kWorkExtensionAt, 3, "LONGER");
  EXPECT_EQ(c.WorkExtension(), "LON");
  c.image[kHeaderSkipAt] = 0x34;
  c.image[kHeaderSkipAt + 1] = 0x12;
  EXPECT_EQ(c.HeaderSkip(), 0x1234);
  c.image[kDataDiskFlagsAt + 15] = 3;
  EXPECT_TRUE(c.IsDataDisk('P'));
  EXPECT_FALSE(c.IsDataDisk('A'));
  EXPECT_FALSE(c.IsDataDisk('Q'));
  c.image[kSaveLineEndAt] = 3;
  EXPECT_TRUE(c.SaveLineEndCrOnly());
  c.image[kLineEndFlagAt] = 1;
  EXPECT_EQ(c.GeneratedLineEnd(), "\r");
}

TEST(DefaultConfigurationTest, MeetsWhatTheProgramsRelyOn) {
  const Configuration c = DefaultConfiguration();
  // Letters, umlauts, sharp s and digits: class 10 with the capital.
  const std::pair<uint8_t, uint8_t> words[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {'9', '9'},
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x8E, 0x8E}, {0x99, 0x99},
      {0x9A, 0x9A}, {0xE1, 0xE1}, {0x82, 0x90},
  };
  for (auto [ch, capital] : words) {
    EXPECT_EQ(c.CharClass(ch), kClassWord) << int(ch);
    EXPECT_EQ(c.MappedChar(ch), capital) << int(ch);
  }
  EXPECT_EQ(c.CharClass('-'), 0);  // a separator: hyphenated words index as their parts
  EXPECT_EQ(c.CharClass('.'), kClassNumberSeparator);
  EXPECT_EQ(c.CharClass(':'), kClassConnector);
  for (uint8_t ch : {uint8_t{0x1A}, uint8_t{'\r'}, uint8_t{' '}, uint8_t{'$'}, uint8_t{'('},
                     uint8_t{')'}, uint8_t{'='}, uint8_t{','}, uint8_t{';'}}) {
    EXPECT_EQ(c.MappedChar(ch), ch) << int(ch);
    EXPECT_EQ(c.DisplayChar(ch), ch) << int(ch);
  }
  EXPECT_NE(c.CharClass(0x1A), kClassWord);
  EXPECT_NE(c.CharClass(0x1A), kClassSkipped);
  for (int ch = 0; ch < 256; ++ch) EXPECT_EQ(c.TitleChar(static_cast<uint8_t>(ch)), ch);
  EXPECT_TRUE(c.IsDataDisk('A'));
  EXPECT_FALSE(c.IsDataDisk('B'));
  EXPECT_EQ(c.DefaultDisk(), 'A');
  EXPECT_EQ(c.WordProcessor(), "EDITOR");
  EXPECT_EQ(c.WorkExtension(), "TXT");
  EXPECT_EQ(c.LinePrefix(), "");
  EXPECT_FALSE(c.DocumentSeparator().empty());
  EXPECT_FALSE(c.SeparatorLabel().empty());
  EXPECT_EQ(c.HeaderSkip(), 0);
  EXPECT_EQ(c.GeneratedLineEnd(), "\r\n");
  EXPECT_FALSE(c.SaveLineEndCrOnly());
  EXPECT_EQ(c.CursorOffset(), 1);
  // Every sequence slot keeps its end mark.
  for (int s = 0; s < 5; ++s) EXPECT_EQ(c.SequenceSlot(static_cast<Sequence>(s))[15], 0xFF);
}

}  // namespace
}  // namespace kv::test
