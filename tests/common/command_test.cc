/*
 * Checks the path of a typed command: ReadLine cuts the raw line, NormaliseCommand maps it through
 * the character table of the global configuration, and MatchKeyword finds its first word in a
 * keyword table. The yes/no answer and the file names built from the disk selection are covered as
 * well. Configuration, run state and console are global, so the fixture resets them around its
 * tests.
 */
#include "common/command.h"

#include <gtest/gtest.h>

#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"

namespace kv::test {
namespace {

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    Config() = DefaultConfiguration();
  }
  void TearDown() override {
    // The console is a local of the test body and already destroyed here, so the global pointer
    // must not keep its address.
    SetConsole(nullptr);
    ResetRunState();
  }
};

TEST_F(CommandTest, NormalisationWithTheDeliveredTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Leading blanks go and a run of blanks shrinks to one. In "a ," the blank is kept before the
  // comma is dropped, which leaves "A ".
  const Case cases[] = {
      {"  zeigen   12", "ZEIGEN 12"},
      {"zeigen 12 ", "ZEIGEN 12 "},  // ReadLine has removed such a blank before
      {"b:brief*.txt", "B:BRIEF*.TXT"},
      {"l urlaub~1.txt", "L URLAUB~1.TXT"},  // the short alias of a long host name
      {"f  wort?", "F WORT?"},
      {"\204nderung \224l \201ber \341", "\216NDERUNG \231L \232BER \341"},
      {"e #12", "E 12"},  // "#" is dropped
      {"a ,", "A "},      // a trailing blank can remain
      {"", ""},
      {"   ", ""},
      {"wort-teil", "WORTTEIL"},  // the hyphen (class 3) is dropped from commands
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseCommand(c.in), c.out) << c.in;
}

TEST_F(CommandTest, NormalisationDropsColonAndPointWithoutAKeptClass) {
  // The table holds two bytes per character, the class first, hence the factor 2; the mapped
  // character follows.
  Config().image[kCharTableAt + 2 * ':'] = 0;
  Config().image[kCharTableAt + 2 * '.'] = kClassSkipped;
  EXPECT_EQ(NormaliseCommand("b:brief*.txt"), "BBRIEF*TXT");
}

// The result is the entry's number counted from 1 if the word is a prefix of exactly one entry, 0
// if it fits several, and -1 if it fits none. The empty word fits every entry, so it gives 0 for
// two entries but 1 for a single one. An exact match has no precedence: UND also fits UNDO and
// stays ambiguous.
TEST(MatchKeywordTest, Table) {
  struct Case {
    const char* line;
    const char* table;
    int result;
  };
  const Case cases[] = {
      {"J", "JA$NEIN$$", 1},
      {"JA", "JA$NEIN$$", 1},
      {"NEIN", "JA$NEIN$$", 2},
      {"N 12", "JA$NEIN$$", 2},  // only the first word counts
      {"JAWOHL", "JA$NEIN$$", -1},
      {"", "JA$NEIN$$", 0},
      {"X", "JA$NEIN$$", -1},
      {"T", "TITEL$TEXT$$", 0},
      {"TI", "TITEL$TEXT$$", 1},
      {"UND", "UND$UNDO$$", 0},  // an entry that is a prefix of another
      {"UNDO", "UND$UNDO$$", 2},
      {"", "EINS$$", 1},
      {"A", "A$$B$$", 1},  // the empty entry ends the table
      {"B", "A$$B$$", -1},
      {"j", "JA$NEIN$$", -1},  // exact bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchKeyword(c.line, c.table), c.result) << c.line << " in " << c.table;
  }
}

TEST_F(CommandTest, ReadLineCutsAt79ThenAtTheMaximumAndDropsTrailingBlanks) {
  std::string long_line(85, 'x');
  StringConsole c(long_line + "\nab   \nabcdef\n  zeigen   12 \n", /*echo=*/false);
  SetConsole(&c);
  // Of the 85 characters 79 are returned and the other 6 discarded; the next call starts with the
  // next line.
  EXPECT_EQ(ReadLine(80), std::string(79, 'x'));
  EXPECT_EQ(ReadLine(80), "ab");
  EXPECT_EQ(ReadLine(2), "ab");
  EXPECT_EQ(ReadCommand(), "ZEIGEN 12");
  // The end shows only once a read finds no more input, so an empty command alone does not tell it
  // from an empty line.
  EXPECT_FALSE(InputEnded());
  EXPECT_EQ(ReadCommand(), "");
  EXPECT_TRUE(InputEnded());
}

TEST_F(CommandTest, YesOnlyForAPrefixOfJa) {
  for (const char* yes : {"J", "JA"}) EXPECT_TRUE(IsYes(yes)) << yes;
  // The empty answer is a prefix too, yet counts as no.
  for (const char* no : {"", "N", "NEIN", "JAWOHL", "X"}) EXPECT_FALSE(IsYes(no)) << no;
}

TEST_F(CommandTest, DiskSelectionAndNames) {
  Config().image[kDefaultDiskAt] = 'B';
  Config().SetString(kWorkExtensionAt, 3, "DOC");
  // Has to run after the default disk is set, because it copies the drive from there.
  InitDiskSelection();
  EXPECT_EQ(Disk().station, 0);
  EXPECT_EQ(Disk().drive, 'B');
  EXPECT_EQ(Disk().station_digit, '0');
  EXPECT_EQ(DbName("ACCESS.KV0"), "B:ACCESS.KV0");
  EXPECT_EQ(WorkFileName(), "B:WORK0.DOC");
}

}  // namespace
}  // namespace kv::test
