// INDEX: pages of 23 keys, counts over continuation blocks, synonym entries.
#include "search/index_browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "search/session.h"
#include "tests/search/display_fixture.h"

namespace kv::test {
namespace {

const std::string kQuestion = "Genug gesehen? Antworten Sie dann mit J ";
const std::string kEnd = "Ende. Keine Worte mehr\r\n";

std::string Key(int i) { return "W" + std::to_string(100 + i).substr(1); }  // W01 .. W30

// W01..W30, one document each; W05 also main word of a group, W10 in five
// documents over three portions (a leaf and two continuation blocks).
class IndexBrowseTest : public ::testing::Test {
 protected:
  IndexBrowseTest() {
    std::vector<LeafWord> words;
    for (int i = 1; i <= 30; ++i) {
      LeafWord w{Key(i), kEntryDocuments, {static_cast<uint16_t>(i + 4)}, {}, 0};
      if (i == 10) {
        w.documents = {5, 6, 7, 8, 9};
        w.per_portion = 2;
      }
      words.push_back(w);
      if (i == 5) words.push_back(LeafWord{Key(5), kEntryMainWord, {}, {"W06", "W07"}, 0});
    }
    BuildIndex(db_, words, 5);
  }

  std::string Index(std::string_view argument) {
    db_.SetCommand(kCodeIndex, argument);
    db_.ClearOutput();
    CommandIndex(db_.session());
    return db_.Output();
  }

  static std::string Listed(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) {
      out += Key(i) + (i == 10 ? " (5)\r\n" : " (1)\r\n");
      if (i == 5) out += Key(5) + " (S)\r\n";
    }
    return out;
  }

  SessionDatabase db_;
};

TEST_F(IndexBrowseTest, PagesFromTheFirstKey) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  db_.Input("N\n");
  // 31 entries: W05 is listed twice, so page one ends with W22.
  EXPECT_EQ(Index(""),
            "\r\n" + Listed(1, 22) + kQuestion + "N\r\n" + "\r\n" + Listed(23, 30) + kEnd);
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(IndexBrowseTest, YesEndsTheListing) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  db_.Input("J\n");
  EXPECT_EQ(Index(""), "\r\n" + Listed(1, 22) + kQuestion + "J\r\n");
}

TEST_F(IndexBrowseTest, StartWords) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  struct Case {
    const char* argument;
    std::string output;
  };
  const Case cases[] = {
      {"W28", "\r\n" + Listed(28, 30) + kEnd},
      {"W275", "\r\n" + Listed(28, 30) + kEnd},  // between two keys
      {"W2*", "\r\n" + Listed(20, 30) + kEnd},   // the prefix before the wildcard
      {"W08", "\r\n" + Listed(8, 30) + kEnd},    // exactly 23 left: no question
      {"ZZ", "\r\n" + kEnd},                     // after the last key
      {"W09", "\r\n" + Listed(9, 30) + kEnd},    // W10 counted over its portions
  };
  for (const Case& c : cases) EXPECT_EQ(Index(c.argument), c.output) << c.argument;
}

}  // namespace
}  // namespace kv::test
