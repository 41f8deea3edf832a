#include "common/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/default_config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "platform/console.h"
#include "tests/support/test_env.h"

namespace kv {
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
}  // namespace kv
