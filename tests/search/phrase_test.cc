// Phrases and nearness in the search steps, on a small database indexed by
// the update program itself. Every count the search reports is compared with
// a scan of the texts made here: the words split at every character that is
// no letter or digit (the hyphen joining a word across a line end where the
// tables make it a hyphenation mark), stop words kept as places.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/default_config.h"
#include "tests/search/indexed_fixture.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

// Texts in code page 437 (\201 is ü), one document each.
const std::vector<std::string> kTexts = {
    "Eins\r\nDie fristlose K\201ndigung kam per Post.\r\n",
    "Zwei\r\nK\201ndigung, aber nicht fristlos.\r\n",
    "Drei\r\nEine fristlose und sofortige K\201ndigung.\r\n",
    "Vier\r\nDie K\201ndigung war fristlose Willk\201r.\r\n",
    "F\201nf\r\nSie kam fristlose\r\nK\201ndigung am Ende der Zeile.\r\n",
    "Sechs\r\nEine frist-\r\n   lose K\201ndigung getrennt.\r\n",
    "Sieben\r\nfristlose, K\201ndigung mit Komma.\r\n",
    "Acht\r\nHaus der Sonne und Haus am Meer.\r\n",
    "Neun\r\nHaus am Sonne, fristgerechte K\201ndigung erhalten.\r\n",
    "Zehn\r\nDer Mieter bekam die K\201ndigung; fristlose Folgen.\r\n",
};
constexpr std::string_view kStopWords = "der die das und am";

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == 0x81 ||
         c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x9A || c == 0xE1;
}

uint8_t Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c == 0x81) return 0x9A;
  if (c == 0x84) return 0x8E;
  if (c == 0x94) return 0x99;
  return c;
}

// The words of a text as this test cuts them.
std::vector<std::string> ScanWords(std::string text, bool hyphen_joins) {
  if (hyphen_joins) text = std::regex_replace(text, std::regex("-(\r\n *)?"), "");
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (IsLetter(c)) {
      word.push_back(static_cast<char>(Upper(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// "*" and "?" as in the search; "A|B" for the forms of a word family.
bool WordMatches(const std::string& pattern, const std::string& word) {
  std::string re;
  for (char c : pattern)
    re += c == '*' ? std::string(".*") : c == '?' ? std::string(".") : std::string(1, c);
  return std::regex_match(word, std::regex(re));
}

// The titles (first lines) of the texts in which the phrase (distance 0) or
// the two words at most `distance` apart stand.
std::vector<std::string> ScanTitles(const std::vector<std::string>& phrase, int distance,
                                    bool hyphen_joins) {
  std::vector<std::string> titles;
  for (const std::string& text : kTexts) {
    const std::vector<std::string> w = ScanWords(text, hyphen_joins);
    bool found = false;
    for (size_t i = 0; i < w.size() && !found; ++i) {
      if (distance == 0) {
        size_t j = 0;
        while (j < phrase.size() && i + j < w.size() && WordMatches(phrase[j], w[i + j])) ++j;
        found = j == phrase.size();
      } else {
        for (size_t k = 0; k < w.size() && !found; ++k) {
          const size_t apart = i > k ? i - k : k - i;
          found = k != i && apart <= static_cast<size_t>(distance) &&
                  WordMatches(phrase[0], w[i]) && WordMatches(phrase[1], w[k]);
        }
      }
    }
    if (found) titles.push_back(text.substr(0, text.find("\r\n")));
  }
  return titles;
}

int ScanCount(const std::vector<std::string>& phrase, int distance, bool hyphen_joins) {
  return static_cast<int>(ScanTitles(phrase, distance, hyphen_joins).size());
}

struct Case {
  const char* name;
  const char* typed;                // the argument of FINDEN as typed
  std::vector<std::string> phrase;  // its words for the scan
  int distance;
};

const std::vector<Case> kCases = {
    {"adjacent", "\"fristlose k\201ndigung\"", {"FRISTLOSE", "K\232NDIGUNG"}, 0},
    {"same_words_apart", "\"fristlose k\201ndigung\"/3", {"FRISTLOSE", "K\232NDIGUNG"}, 3},
    {"apart_too_far", "\"fristlose k\201ndigung\"/1", {"FRISTLOSE", "K\232NDIGUNG"}, 1},
    {"reversed", "\"k\201ndigung fristlose\"", {"K\232NDIGUNG", "FRISTLOSE"}, 0},
    {"reversed_near", "\"k\201ndigung fristlose\"/2", {"K\232NDIGUNG", "FRISTLOSE"}, 2},
    {"stop_word_inside", "\"haus der sonne\"", {"HAUS", "DER", "SONNE"}, 0},
    {"other_stop_word", "\"haus am sonne\"", {"HAUS", "AM", "SONNE"}, 0},
    {"stop_word_missing", "\"haus die sonne\"", {"HAUS", "DIE", "SONNE"}, 0},
    {"across_line_end", "\"fristlose k\201ndigung am\"", {"FRISTLOSE", "K\232NDIGUNG", "AM"}, 0},
    {"hyphenated_split", "\"frist lose k\201ndigung\"", {"FRIST", "LOSE", "K\232NDIGUNG"}, 0},
    {"hyphenated_joined",
     "\"eine fristlose k\201ndigung\"",
     {"EINE", "FRISTLOSE", "K\232NDIGUNG"},
     0},
    {"punctuation_between", "\"fristlose, k\201ndigung\"", {"FRISTLOSE", "K\232NDIGUNG"}, 0},
    {"punctuation_typed", "\"k\201ndigung; fristlose\"", {"K\232NDIGUNG", "FRISTLOSE"}, 0},
    {"wildcard_inside", "\"frist* k\201ndigung\"", {"FRIST*", "K\232NDIGUNG"}, 0},
    {"one_letter_wildcard", "\"f?istlose k\201ndigung\"", {"F?ISTLOSE", "K\232NDIGUNG"}, 0},
    {"wildcard_near", "\"frist* k\201ndigung\"/4", {"FRIST*", "K\232NDIGUNG"}, 4},
    // A word family inside: its index words, and no other word.
    {"family_inside", "\"fristlos~ k\201ndigung\"", {"FRISTLOS|FRISTLOSE", "K\232NDIGUNG"}, 0},
    {"family_near", "\"k\201ndigung fristlos~\"/3", {"K\232NDIGUNG", "FRISTLOS|FRISTLOSE"}, 3},
};

// The number the last step of a session reports, 0 for "Kein Dokument ...".
int ReportedCount(const std::string& out) {
  static const std::regex kLine("\r\n([0-9]+) Dokument\\(e\\)|Kein Dokument");
  int count = -1;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), kLine); it != std::sregex_iterator();
       ++it) {
    count = (*it)[1].matched ? std::stoi((*it)[1]) : 0;
  }
  return count;
}

std::string Search(const std::string& input) { return SearchScreen(input); }

Configuration WithHyphen(uint8_t hyphen_class) {
  Configuration c = DefaultConfiguration();
  c.image[kCharTableAt + 2 * '-'] = hyphen_class;
  return c;
}

class PhraseTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  PhraseTest() : dir_(WithHyphen(GetParam())) { IndexTexts(kTexts, kStopWords); }
  bool hyphen_joins() const { return GetParam() == kClassHyphen; }
  TempProgramDir dir_;
};

TEST_P(PhraseTest, CountsAgreeWithAScanOfTheTexts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string out = Search(std::string("F ") + c.typed);
    const int expected = ScanCount(c.phrase, c.distance, hyphen_joins());
    EXPECT_EQ(ReportedCount(out), expected) << out;
  }
}

// The same phrase narrows, removes and widens a selection; every result is
// the scan's.
TEST_P(PhraseTest, CombinesWithTheSelection) {
  const int phrase = ScanCount({"FRISTLOSE", "K\232NDIGUNG"}, 0, hyphen_joins());
  const int word = ScanCount({"FRISTLOSE"}, 0, hyphen_joins());
  const int haus = ScanCount({"HAUS"}, 0, hyphen_joins());
  const std::string typed = "\"fristlose k\201ndigung\"";
  ASSERT_GT(phrase, 0);
  ASSERT_GT(word, phrase);
  EXPECT_EQ(ReportedCount(Search("F fristlose\nU " + typed)), phrase);
  EXPECT_EQ(ReportedCount(Search("F fristlose\nN " + typed)), word - phrase);
  EXPECT_EQ(ReportedCount(Search("F haus\nO " + typed)), haus + phrase);
}

// ABSPeichern after a phrase step saves the documents the scan finds (their
// titles only, into SAVE0001.KV0).
TEST_P(PhraseTest, SaveTakesThePhrasesDocuments) {
  Search("F \"fristlose k\201ndigung\"/3\nA\n1\nN\nN\nJ\nN");
  std::string expected;
  for (const std::string& title : ScanTitles({"FRISTLOSE", "K\232NDIGUNG"}, 3, hyphen_joins())) {
    expected += title + "\r\n";
  }
  std::string saved = ReadFileBytes("A/SAVE0001.KV0");
  saved.erase(std::min(saved.find('\x1a'), saved.size()));
  EXPECT_EQ(saved, expected);
}

INSTANTIATE_TEST_SUITE_P(Hyphen, PhraseTest, ::testing::Values(uint8_t{0}, kClassHyphen),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("separator")
                                                  : std::string("hyphenation_mark");
                         });

}  // namespace
}  // namespace kv::test
