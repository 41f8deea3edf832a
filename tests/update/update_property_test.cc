// Whole update runs on random small databases: after any number of runs
// with new, changed and deleted documents, every word of every current text
// is found with exactly the documents that contain it, the texts are in
// their DOC.KV0 chains, and the index equals the one built from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/index_check.h"
#include "tests/update/update_fixture.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

using Postings = std::map<std::string, std::vector<uint16_t>>;

// Follows the next links from record `document`, joins the text areas of the blocks and cuts the
// result at the first 0x1A. With no such byte, find() gives npos and the whole joined text comes
// back.
std::string ChainText(uint16_t document) {
  std::string text;
  int guard = 0;
  // The guard lets at most 199 records be read, so a chain that runs in a circle ends in a failed
  // comparison and not in an endless test.
  for (uint16_t r = document; r != 0 && ++guard < 200;) {
    const db::Block b = test::ReadDocRecord(r);
    text.append(reinterpret_cast<const char*>(b.data() + db::kTextAt), db::kTextCapacity);
    r = DecodeLE16(b, db::kNextAt);
  }
  return text.substr(0, text.find('\x1A'));
}

class UpdatePropertyTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  // The console is a member of the fixture, so the global pointer to it has to go before the
  // fixture is destroyed.
  void TearDown() override { SetConsole(nullptr); }

  // Repeats the update until KV1.BAT holds the two lines of a finished update; a run that leaves
  // entries waiting writes another batch. The assertions leave only this function, so the caller
  // has to look at HasFailure() afterwards.
  void RunToEnd() {
    for (int runs = 0; runs < 10; ++runs) {
      ResetRunState();
      ClearFaults();
      // The assignment renews input and output in place: the pointer set in SetUp() stays valid,
      // and a failure message shows the output of the current run alone.
      console_ = StringConsole(std::string(10, '\n'));
      RunUpdateProgram();
      ASSERT_FALSE(ErrorFlag()) << console_.output();
      if (test::ReadFileBytes(dir_.Path("KV1.BAT")) == "KVMENY\r\nKV0\r\n") return;
    }
    FAIL() << "the update did not end";
  }

  std::string RandomText(std::mt19937& rng) {
    // The list mixes words that begin alike (haus, hause, hausboot), words of the minimum length
    // 2, one of 19 characters and one of 34, which the index holds as EINSEHRLANGESWORTMIT.
    static const char* const kWords[] = {"haus",
                                         "baum",
                                         "auto",
                                         "wagen",
                                         "rot",
                                         "gruen",
                                         "blau",
                                         "see",
                                         "berg",
                                         "tal",
                                         "fluss",
                                         "stadt",
                                         "dorf",
                                         "weg",
                                         "licht",
                                         "nacht",
                                         "tag",
                                         "jahr",
                                         "zeit",
                                         "welt",
                                         "hausboot",
                                         "hause",
                                         "bergsee",
                                         "talweg",
                                         "ab",
                                         "zu",
                                         "wortmitzwanzigzeich",
                                         "einsehrlangeswortmitmehralszwanzig"};
    std::string t = "Titel";
    const int words = static_cast<int>(rng() % 150) + 1;
    for (int i = 0; i < words; ++i) {
      // Every ninth word starts a new line: i = 8, 17, 26 and so on.
      t += (i % 9 == 8) ? "\r\n" : " ";
      t += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    }
    return t + "\r\n";
  }

  // The index as the current texts demand it: the words of 2 to 20
  // characters (longer ones are cut to 20), in capitals.
  static Postings Expected(const std::map<uint16_t, std::string>& texts) {
    Postings p;
    for (const auto& [doc, text] : texts) {
      // A set, because a word that occurs several times in a text still names its document once.
      std::set<std::string> words;
      std::string w;
      // The added space closes a word that stands at the very end of the text.
      for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
          w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
          if (w.size() >= 2) words.insert(w.substr(0, 20));
          w.clear();
        }
      }
      for (const std::string& x : words) p[x].push_back(doc);
    }
    for (auto& [w, docs] : p) std::sort(docs.begin(), docs.end());
    return p;
  }

  StringConsole console_;
};

// `texts` is the model of the database: each change, deletion and addition is made in it and on
// the disk alike, and after the runs the disk is compared with it.
TEST_F(UpdatePropertyTest, RandomChangesKeepTheIndexExact) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    test::PrepareDataDisk();
    std::map<uint16_t, std::string> texts;
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<uint16_t> indexed;
      for (const auto& [d, t] : texts) indexed.push_back(d);
      std::shuffle(indexed.begin(), indexed.end(), rng);
      const size_t changes = indexed.empty() ? 0 : rng() % (indexed.size() / 2 + 1);
      const size_t deletions = indexed.empty() ? 0 : rng() % (indexed.size() / 3 + 1);
      // Both loops advance the same index through the shuffled numbers, so no document is changed
      // and deleted in one round.
      size_t next = 0;
      for (size_t i = 0; i < changes && next < indexed.size(); ++i) {
        const uint16_t d = indexed[next++];
        texts[d] = RandomText(rng);
        test::ChangeDocument(d, texts[d]);
      }
      for (size_t i = 0; i < deletions && next < indexed.size(); ++i) {
        const uint16_t d = indexed[next++];
        texts.erase(d);
        test::DeleteDocument(d);
      }
      // Round 2 adds more entries than one run takes (in waiting_texts_test.cc, 129 entries leave
      // one waiting), so the work is spread over several runs.
      const int additions = round == 2 ? 140 : static_cast<int>(rng() % 8);
      for (int i = 0; i < additions; ++i) {
        const std::string t = RandomText(rng);
        texts[test::AddDocument(t)] = t;
      }
      RunToEnd();
      if (HasFailure()) return;
      const std::string inv = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
      // Whole maps are compared, so a leftover word or document number fails as well as a missing
      // one.
      EXPECT_EQ(test::Postings(test::DumpIndex(inv)), Expected(texts));
      for (const auto& [d, t] : texts) EXPECT_EQ(ChainText(d), t) << d;
      EXPECT_EQ(db::SearchableCount(test::ReadDocRecord(1)), texts.size());
      dir_.CheckDatabaseNow();
      if (HasFailure()) return;
    }

    // The same texts under the same numbers, indexed in one go on a fresh disk.
    const std::string incremental = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
    const uint16_t last = db::DocLast(test::ReadAccessHeader());
    // The numbers are reserved by hand: no map, free blocks in use.
    dir_.SkipDatabaseCheck("document numbers reserved by hand");
    test::PrepareDataDisk();
    for (uint16_t r = db::kFirstDataRecord; r <= last; ++r)
      test::WriteDocRecord(r, db::FreeBlock());
    db::AccessRecord access = test::ReadAccessHeader();
    // DocumentStore takes a pending document number above the last record in use for damage, so
    // the mark is raised before the entries are processed.
    db::SetDocLast(access, last);
    test::WriteAccessHeader(access);
    for (const auto& [d, t] : texts) {
      test::AddPendingEntry(d, test::WriteTermText(d, t), db::kStatusNew);
    }
    RunToEnd();
    // Compared inside EXPECT_TRUE, so that a failure does not print two binary files.
    EXPECT_TRUE(test::ReadFileBytes(dir_.Path("A/INV.KV0")) == incremental)
        << "the index differs from the one built from scratch";
  }
}

}  // namespace
}  // namespace kv::test
