// Phase 1: the run's entries, the word records of new, changed and deleted
// documents, and what the phase leaves on disk and on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "platform/console.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/phase1.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

using Records = std::vector<std::string>;

const std::string kNoLists =
    "Keine Leerw\224rter definiert\r\n"
    "Alle W\224rter in den Dokumenten k\224nnen gesucht werden\r\n"
    "Keine Synonyme definiert\r\n";

class Phase1Test : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    SetConsole(&console_);
    test::PrepareDataDisk();
  }
  // Starts a run and runs phase 1 alone; returns its screen output.
  std::string RunPhase() {
    EXPECT_TRUE(StartRun(run_));
    EXPECT_FALSE(ErrorFlag());
    console_.ClearOutput();
    RunPhase1(run_);
    run_.disk.access().Close();
    // Phase 1 alone leaves the update unfinished.
    dir_.ExpectDatabaseProblems({"Fortschrittsmarke 1: "});
    return console_.output();
  }
  // The word records without the end record (which must close the file).
  Records Words() {
    std::vector<WordRecord> records = test::ReadWordFile();
    EXPECT_FALSE(records.empty());
    if (records.empty()) return {};
    EXPECT_TRUE(records.back().IsEnd());
    records.pop_back();
    return test::Describe(records);
  }
  StringConsole console_{"\n"};
  UpdateRun run_;
};

TEST_F(Phase1Test, NewDocumentGivesOneRecordPerDistinctWord) {
  test::WriteSystemFile("A:DUMMY2.KV0", "old index");
  const uint16_t d = test::AddDocument("Haus Baum haus Zug a Ein-\r\n   mal");
  ASSERT_EQ(d, 5);
  EXPECT_EQ(RunPhase(), kNoLists + "-\r\n1 Dokumente verarbeitet\r\n");
  EXPECT_FALSE(ErrorFlag());
  // Table order: the root "N", then the words as they were added. The
  // delivered "-" is a separator: the hyphenated word gives its parts.
  EXPECT_EQ(Words(), (Records{"HAUS/5/A", "BAUM/5/A", "ZUG/5/A", "EIN/5/A", "MAL/5/A"}));
  EXPECT_TRUE(run_.all_done);
  ASSERT_EQ(run_.entry_count, 1u);
  EXPECT_EQ(run_.entries[0].document, d);

  const db::Block header = test::ReadDocRecord(1);
  EXPECT_EQ(db::ProgressMarker(header), 1);
  EXPECT_EQ(db::RemainingFlag(header), 0);
  const db::AccessRecord access = test::ReadAccessHeader();
  EXPECT_EQ(db::PendingCount(access), 1);
  EXPECT_EQ(db::RemainingEntries(access), 0);
  EXPECT_FALSE(test::SystemFileExists("A:DUMMY1.KV0"));
  EXPECT_FALSE(test::SystemFileExists("A:DUMMY2.KV0"));
}

TEST_F(Phase1Test, LongWordsGoStraightToTheWordFile) {
  test::AddDocument("Donaudampfschifffahrtsgesellschaft x donaudampfschifffahrtsgesellschaft");
  RunPhase();
  EXPECT_EQ(Words(), (Records{"DONAUDAMPFSCHIFFFAHR/5/A", "DONAUDAMPFSCHIFFFAHR/5/A"}));
}

TEST_F(Phase1Test, ChangedDocumentRecordsOnlyTheDifference) {
  const uint16_t d = test::AddIndexedDocument("alt gleich Ueberschallgeschwindigkeit");
  test::ChangeDocument(d, "neu gleich Ueberschallgeschwindigkeit");
  RunPhase();
  // Long words as read (new text first), then the table: NEU added, GLEICH
  // in both texts (no record), ALT removed.
  EXPECT_EQ(Words(), (Records{"UEBERSCHALLGESCHWIND/5/A", "UEBERSCHALLGESCHWIND/5/D", "NEU/5/A",
                              "ALT/5/D"}));
}

TEST_F(Phase1Test, EqualOldAndNewTextCancelShortWords) {
  const uint16_t d = test::AddIndexedDocument("eins zwei drei");
  test::ChangeDocument(d, "drei zwei eins eins");
  RunPhase();
  EXPECT_EQ(Words(), Records{});
}

TEST_F(Phase1Test, DeletedDocumentRemovesItsWords) {
  const uint16_t d = test::AddIndexedDocument("Apfel Birne Apfel");
  test::DeleteDocument(d);
  RunPhase();
  EXPECT_EQ(Words(), (Records{"APFEL/5/D", "BIRNE/5/D"}));
}

TEST_F(Phase1Test, EntriesWithoutTextAreCountedOnly) {
  const uint16_t d = test::AddIndexedDocument("wort");
  test::AddPendingEntry(d, test::WriteTermText(d, "auch nichts"), db::kStatusDroppedNew);
  test::AddPendingEntry(d, 0, db::kStatusDroppedNew);
  EXPECT_EQ(RunPhase(), kNoLists + "--\r\n2 Dokumente verarbeitet\r\n");
  EXPECT_EQ(Words(), Records{});
  // Entries "I" for a document with a text are no state of the system.
  dir_.ExpectDatabaseProblems({"Fortschrittsmarke 1: ", "hat schon einen Text in DOC.KV0"});
}

// An entry that cannot be one (document 0, an unknown status) is damage of
// ACCESS.KV0: reported, nothing of the run taken, nothing written.
TEST_F(Phase1Test, AnEntryThatCannotBeOneIsDamage) {
  const uint16_t d = test::AddIndexedDocument("wort");
  test::AddPendingEntry(d, test::WriteTermText(d, "neu"), db::kStatusChanged);
  const std::string doc_before = test::ReadFileBytes(dir_.Path("A/DOC.KV0"));
  const db::AccessRecord header_before = test::ReadAccessHeader();
  struct Case {
    uint16_t document;
    uint8_t status;
  } cases[] = {{0, db::kStatusNew}, {d, 'X'}, {d, 0}};
  for (const Case& c : cases) {
    ResetRunState();
    test::WriteAccessHeader(header_before);
    test::AddPendingEntry(c.document, test::WriteTermText(c.document, "nichts hier"), c.status);
    const db::AccessRecord header = test::ReadAccessHeader();
    const std::string out = RunPhase();
    EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:ACCESS.KV0  16\r\n"), std::string::npos)
        << c.document << " " << c.status;
    EXPECT_NE(out.find("\r\n0 Dokumente verarbeitet\r\n"), std::string::npos);
    EXPECT_EQ(test::ReadAccessHeader(), header);
    EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DOC.KV0")), doc_before);
    run_ = UpdateRun{};
  }
  dir_.ExpectDatabaseProblems({"Eintrag 2: unbekannter Status"});
}

TEST_F(Phase1Test, StopWordsAndSynonymsComeFirst) {
  test::WriteSystemFile("A:STOPWORD.TXT", "der die das und");
  test::WriteSystemFile("A:SYNONYM.TXT", "Hund = Koeter;");
  test::AddDocument("Der Hund und die Katze");
  EXPECT_EQ(RunPhase(),
            "Leerw\224rter k\224nnen nicht gesucht werden\r\n"
            "Synonyme werden verarbeitet\r\n"
            "-\r\n1 Dokumente verarbeitet\r\n");
  EXPECT_EQ(Words(), (Records{"HUND/-1/M", "KOETER/-1/S", "HUND/5/A", "KATZE/5/A"}));
  EXPECT_TRUE(test::SystemFileExists("A:SYNTAB.KV0"));
}

// 300 distinct short words: the table holds the root and 254 of them; the
// others are written at once, one record per occurrence.
TEST_F(Phase1Test, FullWordTableWritesTheSurplusAtOnce) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "w" + std::to_string(1000 + i) + " ";
  text += "w1300";
  test::AddDocument(text);
  RunPhase();
  const Records words = Words();
  ASSERT_EQ(words.size(), 301u);
  Records at_once(words.begin(), words.begin() + 47);
  Records expected_at_once;
  for (int i = 255; i <= 300; ++i)
    expected_at_once.push_back("W" + std::to_string(1000 + i) + "/5/A");
  expected_at_once.push_back("W1300/5/A");
  EXPECT_EQ(at_once, expected_at_once);
  EXPECT_EQ(words[47], "W1001/5/A");
  EXPECT_EQ(words[300], "W1254/5/A");
}

TEST_F(Phase1Test, TakesTheLast128EntriesNewestFirst) {
  const std::vector<uint16_t> docs = test::AddNumberedDocuments(200);
  const std::string output = RunPhase();
  EXPECT_EQ(output, kNoLists + std::string(128, '-') + "\r\n128 Dokumente verarbeitet\r\n");
  ASSERT_EQ(run_.entry_count, 128u);
  EXPECT_EQ(run_.entries[0].document, docs[199]);
  EXPECT_EQ(run_.entries[0].serial, 200);
  EXPECT_EQ(run_.entries[127].document, docs[72]);
  EXPECT_FALSE(run_.all_done);
  const Records words = Words();
  ASSERT_EQ(words.size(), 256u);
  EXPECT_EQ(words[0], "DOK200/" + std::to_string(docs[199]) + "/A");
  const db::AccessRecord access = test::ReadAccessHeader();
  EXPECT_EQ(db::PendingCount(access), 200);
  EXPECT_EQ(db::RemainingEntries(access), 72);
  const db::Block header = test::ReadDocRecord(1);
  EXPECT_EQ(db::ProgressMarker(header), 1);
  EXPECT_EQ(db::RemainingFlag(header), 1);
}

}  // namespace
}  // namespace kv::test
