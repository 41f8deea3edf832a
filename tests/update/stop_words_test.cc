// The stop-word table: reading the file, its report lines and the lookup.
#include "db/stop_words.h"

#include <gtest/gtest.h>

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"

namespace kv::test {
namespace {

constexpr std::string_view kName = "A:STOPWORD.TXT";
const std::string kNone =
    "Keine Leerw\224rter definiert\r\n"
    "Alle W\224rter in den Dokumenten k\224nnen gesucht werden\r\n";
const std::string kSome = "Leerw\224rter k\224nnen nicht gesucht werden\r\n";

// Fills with blanks up to the entry size and cuts what is longer. It maps no letters, so callers
// pass capitals, the form in which the table keeps its words.
StopWord Padded(std::string_view word) {
  StopWord w;
  w.fill(' ');
  for (size_t i = 0; i < word.size() && i < w.size(); ++i) w[i] = static_cast<uint8_t>(word[i]);
  return w;
}

std::string EntryText(const StopWord& w) { return std::string(w.begin(), w.end()); }

class StopWordsTest : public ::testing::Test {
 protected:
  explicit StopWordsTest(Configuration config = DefaultConfiguration()) : dir_(config) {}
  void SetUp() override {
    ASSERT_TRUE(LoadConfiguration());
    InitDiskSelection();
    SetConsole(&console_);
  }
  // Reads `content` as the stop-word file and returns the screen output.
  std::string Read(std::string_view content) {
    // Output adds up in console_ over several reads, so a second call in one test needs
    // ClearOutput() first.
    test::WriteSystemFile(kName, content);
    table_.Read(kName);
    return console_.output();
  }
  test::TempProgramDir dir_;
  StringConsole console_{"\n"};
  StopWordTable table_;
};

TEST_F(StopWordsTest, MissingFileMeansNoStopWords) {
  table_.Read(kName);
  EXPECT_EQ(console_.output(), kNone);
  EXPECT_EQ(table_.count(), 0u);
  EXPECT_FALSE(table_.Contains(Padded("N")));
}

TEST_F(StopWordsTest, EmptyOrSeparatorOnlyFileMeansNoStopWords) {
  // Three ways to hold no word: no bytes, only separators, and an end mark in front of the words.
  // The literal is split after \x1A because the hex escape would also take the d and e that
  // follow.
  for (std::string_view content : {"", " ,;-.\r\n\t  ",
                                   "\x1A"
                                   "der die das"}) {
    console_.ClearOutput();
    EXPECT_EQ(Read(content), kNone) << content;
    EXPECT_EQ(table_.count(), 0u);
  }
}

TEST_F(StopWordsTest, WordsAreMappedSortedAndFound) {
  // Eight words: the hyphen separates here, so oder-die and ab-cd give two each, and byte 0x84
  // becomes its capital 0x8E.
  EXPECT_EQ(Read("und der\r\noder-die das\tzw\204lf ab-cd"), kSome);
  ASSERT_EQ(table_.count(), 8u);
  const char* sorted[] = {"AB", "CD", "DAS", "DER", "DIE", "ODER", "UND", "ZW\216LF"};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(EntryText(table_.entry(i + 1)), EntryText(Padded(sorted[i]))) << i;
    EXPECT_TRUE(table_.Contains(Padded(sorted[i]))) << sorted[i];
  }
  // Misses of several kinds: before the first entry (AA), between two (DEN, N), after the last
  // (ZZ), a prefix of an entry (DA) and an entry with a letter more (UNDE, ODERN).
  for (const char* other : {"A", "AA", "DA", "DEN", "N", "ZZ", "UNDE", "ODERN"}) {
    EXPECT_FALSE(table_.Contains(Padded(other))) << other;
  }
}

TEST_F(StopWordsTest, TenCharactersKeptElevenReportedAndDropped) {
  // elfbuchstab has 11 characters, one over the limit. The report shows the first ten, and the cut
  // form is not stored in its place.
  EXPECT_EQ(Read("zehnbuchst elfbuchstab kurz"),
            "Leerwort zu lang, ignoriertELFBUCHSTA-\r\n" + kSome);
  ASSERT_EQ(table_.count(), 2u);
  EXPECT_TRUE(table_.Contains(Padded("ZEHNBUCHST")));
  EXPECT_FALSE(table_.Contains(Padded("ELFBUCHSTA")));
  EXPECT_TRUE(table_.Contains(Padded("KURZ")));
}

// Words w001..w130: the 128th, 129th and 130th are reported and dropped; the
// last of them is also too long and gets both messages on one line.
TEST_F(StopWordsTest, OnlyTheFirst127AreKept) {
  std::string content;
  for (int i = 1; i <= 129; ++i) {
    char word[8];
    // Three digits make file order and sorted order the same, and the blank ends each word.
    std::snprintf(word, sizeof word, "w%03d ", i);
    content += word;
  }
  // The 130th word, 11 characters long. No separator follows, so the end of the file has to end
  // it.
  content += "ueberlanges";
  EXPECT_EQ(Read(content),
            "Zu viele Leerw\224rter, dieses ignoriertW128      -\r\n"
            "Zu viele Leerw\224rter, dieses ignoriertW129      -\r\n"
            "Leerwort zu lang, ignoriertZu viele Leerw\224rter, dieses ignoriertUEBERLANGE-\r\n" +
                kSome);
  ASSERT_EQ(table_.count(), 127u);
  EXPECT_TRUE(table_.Contains(Padded("W001")));
  EXPECT_TRUE(table_.Contains(Padded("W127")));
  EXPECT_FALSE(table_.Contains(Padded("W128")));
}

TEST_F(StopWordsTest, EndMarkInTheMiddleEndsTheFile) {
  // The mark also ends the word before it: DIE still counts, which gives two entries.
  EXPECT_EQ(Read("der die\x1A"
                 "das"),
            kSome);
  EXPECT_EQ(table_.count(), 2u);
  EXPECT_FALSE(table_.Contains(Padded("DAS")));
}

TEST_F(StopWordsTest, FailedOpenIsReportedWithoutReportLines) {
  test::WriteSystemFile(kName, "der");
  // The file exists, so only the armed fault makes the open fail. A missing file would give the
  // kNone lines instead.
  ArmFault(FileStep::kOpen, 1, kFailed);
  table_.Read(kName);
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(console_.output(),
            "Fehler beim \231ffnen der Datei: A:STOPWORD.TXT 255\r\n"
            "Notieren Sie die Fehlermeldung\r\n"
            "und dr\201cken Sie RETURN\r\n");
}

// Header bytes are skipped, class-4 characters ignored, and the file ends at
// its end even when the display table does not give 0x1A back.
Configuration UnusualTables() {
  Configuration c = DefaultConfiguration();
  c.image[kHeaderSkipAt] = 3;
  // The character table has two bytes for a character, the class first: '#' is 35, so its class is
  // at offset 70.
  c.image[kCharTableAt + 2 * '#'] = kClassSkipped;
  c.image[kDisplayTableAt + 0x1A] = ' ';
  c.image[kCharTableAt + 2 * 0x1A] = kClassWord;  // not allowed, but must not hang
  return c;
}

class StopWordsUnusualTablesTest : public StopWordsTest {
 protected:
  StopWordsUnusualTablesTest() : StopWordsTest(UnusualTables()) {}
};

TEST_F(StopWordsUnusualTablesTest, HeaderSkippedAndEndFound) {
  // xyz is the three-byte header. The skipped # does not end a word, so ab#cd becomes ABCD.
  EXPECT_EQ(Read("xyzab#cd ef"), kSome);
  ASSERT_EQ(table_.count(), 2u);
  EXPECT_TRUE(table_.Contains(Padded("ABCD")));
  EXPECT_TRUE(table_.Contains(Padded("EF")));
  console_.ClearOutput();
  // 0x1A still ends the file although its display value is now a blank, so IJ is not read. The
  // count of one also shows that a new read replaces the old entries.
  EXPECT_EQ(Read("xyzgh\x1A"
                 "ij"),
            kSome);
  ASSERT_EQ(table_.count(), 1u);
  EXPECT_TRUE(table_.Contains(Padded("GH")));
}

}  // namespace
}  // namespace kv::test
