// The synonym file: SYNTAB.KV0, the synonym word records and every error
// report.
#include "update/synonyms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/syntab_format.h"

namespace kv::test {
namespace {

constexpr std::string_view kSynonyms = "A:SYNONYM.TXT";
constexpr std::string_view kSyntab = "A:SYNTAB.KV0";
constexpr std::string_view kKeywords = "A:KEYWORDS.KV0";
const std::string kTaken = "Synonyme werden verarbeitet\r\n";
const std::string kNone = "Keine Synonyme definiert\r\n";

std::string Pad20(std::string_view word) {
  std::string s(word);
  s.resize(20, ' ');
  return s;
}

// One error report as the screen shows it.
std::string Report(std::string_view message, std::string_view previous, std::string_view current) {
  // The bell stands between the message and two word fields of 20 columns; an empty word shows as
  // 20 blanks.
  return "Fehler in der Synonymdefinition\r\n" + std::string(message) + "\a" + Pad20(previous) +
         " " + Pad20(current) + "\r\n";
}

std::vector<SyntabRecord> ReadSyntab() {
  std::vector<SyntabRecord> records;
  RecordFile f;
  EXPECT_EQ(f.Open(kSyntab, kSyntabRecordSize), kOk);
  // The first read that does not succeed ends the list, so an index in it equals the record
  // number.
  for (uint32_t r = 0;; ++r) {
    SyntabRecord rec;
    if (f.Read(r, rec.bytes) != kOk) break;
    records.push_back(rec);
  }
  return records;
}

std::string WordOf(const SyntabRecord& r) { return std::string(r.word().begin(), r.word().end()); }

class SynonymsTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadConfiguration());
    InitDiskSelection();
    SetConsole(&console_);
  }
  // Reads `content` as the synonym file (nullptr: no file) into a fresh word
  // file; returns the screen output.
  std::string Read(const char* content) {
    if (content != nullptr) test::WriteSystemFile(kSynonyms, content);
    WordFile words{std::string(kKeywords)};
    // Created anew for each call, so the records a test finds later come from this call alone.
    EXPECT_TRUE(words.Create());
    ReadSynonyms(kSynonyms, kSyntab, words);
    // Closed here because the tests then open the same file by name.
    words.Close();
    return console_.output();
  }
  StringConsole console_{"\n"};
};

TEST_F(SynonymsTest, GroupsGiveTableAndWordRecords) {
  // Blanks and line ends around the signs mean nothing, so the second group can run over four
  // lines.
  EXPECT_EQ(Read("auto = wagen, kfz;\r\n"
                 "haus\r\n  =\r\n heim\r\n;"),
            kTaken);
  EXPECT_FALSE(ErrorFlag());
  const std::vector<SyntabRecord> table = ReadSyntab();
  // Five words and record 0, which is not one of them: the words start at record 1.
  ASSERT_EQ(table.size(), 6u);
  struct Row {
    const char* word;
    uint16_t main;
    char kind;
    uint16_t count;
  };
  // main is the record of the group's main word: AUTO is 1 and its two synonyms take 2 and 3, so
  // HAUS is 4. In an M row count is the number of synonyms; in an S row it is the place within the
  // group, 2 for KFZ.
  const Row rows[] = {{"AUTO", 1, 'M', 2},
                      {"WAGEN", 1, 'S', 1},
                      {"KFZ", 1, 'S', 2},
                      {"HAUS", 4, 'M', 1},
                      {"HEIM", 4, 'S', 1}};
  for (size_t i = 0; i < 5; ++i) {
    const SyntabRecord& r = table[i + 1];
    EXPECT_EQ(WordOf(r), rows[i].word) << i;
    EXPECT_EQ(r.length(), std::string_view(rows[i].word).size());
    EXPECT_EQ(std::string(r.bytes.begin() + 1, r.bytes.begin() + 21), Pad20(rows[i].word));
    EXPECT_EQ(r.main_record(), rows[i].main) << i;
    EXPECT_EQ(r.kind(), rows[i].kind) << i;
    EXPECT_EQ(r.count(), rows[i].count) << i;
  }
  // In the word file the document field holds the negated record number of the main word, so
  // KFZ/-1 leads to AUTO in record 1 of the table.
  EXPECT_EQ(
      test::Describe(test::ReadWordFile(kKeywords)),
      (std::vector<std::string>{"AUTO/-1/M", "WAGEN/-1/S", "KFZ/-1/S", "HAUS/-4/M", "HEIM/-4/S"}));
}

TEST_F(SynonymsTest, MissingFileDefinesNothing) {
  EXPECT_EQ(Read(nullptr), kNone);
  EXPECT_FALSE(test::SystemFileExists(kSyntab));
  // The word file has to exist, though without records: ReadWordFile() fails the test when it
  // cannot open it.
  EXPECT_TRUE(test::ReadWordFile(kKeywords).empty());
}

TEST_F(SynonymsTest, BlankFileIsNoError) {
  // A file without a group counts as processed, unlike a missing one: SYNTAB.KV0 is made, but
  // without even a record 0.
  EXPECT_EQ(Read("   \r\n\t \r\n"), kTaken);
  EXPECT_TRUE(test::SystemFileExists(kSyntab));
  EXPECT_EQ(test::SystemFileBytes(kSyntab), "");
  EXPECT_TRUE(test::ReadWordFile(kKeywords).empty());
}

struct ErrorCase {
  const char* name;
  const char* content;
  std::string reports;
};

// A wrong sign is reported and passed over, so one slip can give several reports. In no_main_word
// "=" stands where a word is due, AUTO where "=" is due, ";" where a word is due, and then the
// text ends without its ";". In no_word_after_comma the ";" is used up as the wrong sign, HAUS is
// reported in its place, and "= heim;" gives no report of its own.
const ErrorCase kErrorCases[] = {
    {"semicolon_missing_at_end", "auto = wagen, kfz", Report("Strichpunkt fehlt ", "KFZ", "")},
    {"main_word_then_end", "auto",
     Report("Gleichheitszeichen fehlt ", "AUTO", "") + Report("Wort fehlt ", "", "") +
         Report("Strichpunkt fehlt ", "", "")},
    {"hyphen_is_invalid", "auto = wagen-rad;",
     Report("Ung\201ltiges Zeichen ", "WAGEN", "") + Report("Strichpunkt fehlt ", "WAGEN", "")},
    {"no_main_word", "= auto;",
     Report("Wort fehlt ", "", "") + Report("Gleichheitszeichen fehlt ", "", "AUTO") +
         Report("Wort fehlt ", "AUTO", "") + Report("Strichpunkt fehlt ", "", "")},
    {"no_word_after_comma", "auto = wagen,; haus = heim;",
     Report("Wort fehlt ", "", "") + Report("Strichpunkt fehlt ", "", "HAUS")},
    {"word_too_long", "auto = abcdefghijklmnopqrstuvwxyz;",
     Report("Wort zu lang ", "", "ABCDEFGHIJKLMNOPQRST")},
    {"word_too_short", "a = bb, c;",
     Report("Wort zu kurz ", "", "A") + Report("Wort zu kurz ", "", "C")},
};

class SynonymErrorTest : public SynonymsTest, public ::testing::WithParamInterface<ErrorCase> {};

// Every error is shown, parsing goes on, and then no synonym is kept.
TEST_P(SynonymErrorTest, ReportsAndDropsAllSynonyms) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(Read(c.content), c.reports + kNone);
  // Mistakes in the definitions are shown on the screen but do not raise the error flag.
  EXPECT_FALSE(ErrorFlag());
  EXPECT_FALSE(test::SystemFileExists(kSyntab));
  // The word file stays but holds no record, not even for words read before the mistake, such as
  // AUTO.
  EXPECT_TRUE(test::SystemFileExists(kKeywords));
  EXPECT_TRUE(test::ReadWordFile(kKeywords).empty());
}

INSTANTIATE_TEST_SUITE_P(Errors, SynonymErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test
