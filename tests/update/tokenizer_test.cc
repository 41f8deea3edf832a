// Words of document texts: the character classes, the "$(" ... "$)" marks,
// the end of a text and damaged chains.
#include "db/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"

namespace kv::test {
namespace {

// The delivered tables, with "#" skipped (class 4) and the hyphen in the
// class a case asks for.
Configuration TestConfig(uint8_t hyphen_class) {
  Configuration c = DefaultConfiguration();
  c.image[kCharTableAt + 2 * '#'] = kClassSkipped;
  // The class is the first of two bytes for a character: '-' is 45, so it is at offset 90.
  c.image[kCharTableAt + 2 * '-'] = hyphen_class;
  return c;
}

struct Words {
  std::string joined;  // words separated by "|"
};

// Writes `text` as a TERM.KV0 chain and returns the words of it.
std::string WordsOf(std::string_view text) {
  test::PrepareDataDisk();
  const uint16_t first = test::WriteTermText(5, text);
  RecordFile term;
  EXPECT_EQ(term.Open("A:TERM.KV0", 256), kOk);
  Tokenizer tokenizer(term);
  std::string joined;
  tokenizer.Extract(first, [&](std::span<const uint8_t> word) {
    if (!joined.empty()) joined += '|';
    joined.append(reinterpret_cast<const char*>(word.data()), word.size());
  });
  return joined;
}

struct Case {
  const char* name;
  uint8_t hyphen_class;
  // The text with 0x1A is written as two literals, since the hex escape would take the e and f
  // after it as digits; its length of 11 is 5 + 1 + 5.
  std::string text;
  const char* words;
};

const std::string kFiller(240, ' ');  // puts the next bytes at the end of block 1

// In class 3 a single hyphen between letters vanishes and joins them, also over a line end and the
// blanks after it; in class 1 it stays between letters, giving AB-CD, but is dropped at the end of
// a word. The point stays only between digits: in 12.ab the a shows that the number is over, yet
// it must still start the next word, giving 12|AB. The last two texts put these steps behind 244
// and 243 blanks, where the block changes.
const Case kCases[] = {
    {"capitals_and_umlauts", 3, "Haus haus \204rger Stra\341e", "HAUS|HAUS|\216RGER|STRA\341E"},
    {"hyphen_across_line_end", 3, "Eisen-\r\n     bahn fahrt", "EISENBAHN|FAHRT"},
    {"hyphen_inside_line", 3, "ab-cd", "ABCD"},
    {"double_hyphen_separates", 3, "ab--cd", "AB|CD"},
    {"connector_hyphen_kept", 1, "ab-cd", "AB-CD"},
    {"connector_before_blank", 1, "ab- cd", "AB|CD"},
    {"connector_colon", 3, "ab:cd ab: :cd", "AB:CD|AB|CD"},
    {"number_separator_between_digits", 3, "3.5 1.2.3", "3.5|1.2.3"},
    {"number_then_letters_keeps_first_letter", 3, "12.ab", "12|AB"},
    {"separator_after_letter", 3, "a.5", "A|5"},
    {"number_separator_at_text_end", 3, "12.", "12"},
    {"one_letter_words_delivered", 3, "a b", "A|B"},
    {"long_word_cut_to_20", 3, "abcdefghijklmnopqrstuvwxy z", "ABCDEFGHIJKLMNOPQRST|Z"},
    {"skipped_class_4", 3, "ab#cd #x#", "ABCD|X"},
    {"marks_hide_text", 3, "ab $(cd ef$) gh", "AB|GH"},
    {"dollar_alone_is_a_separator", 3, "ab$cd", "AB|CD"},
    {"open_mark_hides_rest", 3, "ab $(cd ef gh", "AB"},
    {"text_ends_at_1a", 3,
     std::string("ab cd\x1A"
                 "ef gh",
                 11),
     "AB|CD"},
    {"word_across_blocks", 3, kFiller + "abcdefghijklm", "ABCDEFGHIJKLM"},
    {"step_back_across_blocks", 3, std::string(244, ' ') + "12.ab", "12|AB"},
    {"hyphen_line_end_across_blocks", 3, std::string(243, ' ') + "ab-\r\n  cd", "ABCD"},
};

class TokenizerCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(TokenizerCaseTest, GivesTheWords) {
  const Case& c = GetParam();
  // Built in the test body because the tables depend on the hyphen class of the case. It has to
  // exist before LoadConfiguration() and last until the words are read.
  test::TempProgramDir dir(TestConfig(c.hyphen_class));
  ASSERT_TRUE(LoadConfiguration());
  InitDiskSelection();
  EXPECT_EQ(WordsOf(c.text), c.words);
  EXPECT_FALSE(ErrorFlag());
}

INSTANTIATE_TEST_SUITE_P(Classes, TokenizerCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TokenizerChainTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadConfiguration());
    InitDiskSelection();
    SetConsole(&console_);
    test::PrepareDataDisk();
  }
  // Words of the chain starting at `first`, each on a line.
  std::string Extract(uint16_t first) {
    RecordFile term;
    EXPECT_EQ(term.Open("A:TERM.KV0", 256), kOk);
    Tokenizer tokenizer(term);
    std::string words;
    tokenizer.Extract(first, [&](std::span<const uint8_t> word) {
      words.append(reinterpret_cast<const char*>(word.data()), word.size());
      // A blank follows each word, the last one too, so two words come back as "EINS ZWEI ".
      words += ' ';
    });
    return words;
  }
  // Points block `record` at `next`; `blank` replaces its text (and with it
  // the end mark) by blanks.
  void SetNext(uint32_t record, uint16_t next, bool blank = false) {
    RecordFile term;
    ASSERT_EQ(term.Open("A:TERM.KV0", 256), kOk);
    db::Block b{};
    ASSERT_EQ(term.Read(record, b), kOk);
    // Decoding the header and encoding it again keeps its other fields as they were.
    db::BlockHeader h = db::DecodeBlockHeader(b);
    h.next = next;
    db::EncodeBlockHeader(b, h);
    if (blank) std::fill(b.begin() + db::kTextAt, b.end(), ' ');
    ASSERT_EQ(term.Write(record, b), kOk);
  }
  StringConsole console_{"\n"};
};

TEST_F(TokenizerChainTest, NoTextGivesNoWords) {
  EXPECT_EQ(Extract(0), "");
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(TokenizerChainTest, TextWithoutEndMarkEndsWithItsChain) {
  const uint16_t first = test::WriteTermText(5, "eins zwei");
  // Overwrite the 0x1A fill with blanks and a word in the last byte.
  RecordFile term;
  ASSERT_EQ(term.Open("A:TERM.KV0", 256), kOk);
  db::Block b{};
  ASSERT_EQ(term.Read(first, b), kOk);
  // "eins zwei" has 9 bytes, so the blanks start right behind it.
  std::fill(b.begin() + db::kTextAt + 9, b.end(), ' ');
  // Byte 255 is the last of the 256-byte block: nothing follows the word to end it, and it must
  // still be delivered when the chain stops.
  b[255] = 'x';
  ASSERT_EQ(term.Write(first, b), kOk);
  ASSERT_EQ(term.Close(), kOk);
  EXPECT_EQ(Extract(first), "EINS ZWEI X ");
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(TokenizerChainTest, CircularChainIsReportedAndEnds) {
  // These 254 bytes are more than the text of one block, so the chain has two; the next step
  // relies on the second being first + 1.
  const uint16_t first = test::WriteTermText(5, "wort" + std::string(250, ' '));
  // With its end mark left in place, the second block would end the text and the link back would
  // not be followed.
  SetNext(first + 1, first, true);  // second block points back to the first
  const std::string words = Extract(first);
  EXPECT_TRUE(ErrorFlag());
  // Only the start is compared, since WORT may come again before the circle is noticed.
  EXPECT_EQ(words.substr(0, 5), "WORT ");
  EXPECT_EQ(console_.output(),
            "Schreib/Lesefehler auf Datei: A:TERM.KV0  16\r\n"
            "Notieren Sie die Fehlermeldung\r\n"
            "und dr\201cken Sie RETURN\r\n");
}

TEST_F(TokenizerChainTest, BlockPastTheEndIsReported) {
  // The 250 blanks use up block 1, so wort lies in block 2 and is out of reach once the link leads
  // to 900, past the end of the file.
  const uint16_t first = test::WriteTermText(5, std::string(250, ' ') + "wort");
  SetNext(first, 900);
  EXPECT_EQ(Extract(first), "");
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(console_.output(),
            "Schreib/Lesefehler auf Datei: A:TERM.KV0   1\r\n"
            "Notieren Sie die Fehlermeldung\r\n"
            "und dr\201cken Sie RETURN\r\n");
}

}  // namespace
}  // namespace kv::test
