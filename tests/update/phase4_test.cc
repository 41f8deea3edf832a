// Phase 4 and whole runs: texts into their DOC.KV0 chains, freed records,
// the index put in place, the pending list worked off, the waiting texts
// kept safe, and what happens when DOC.KV0 has no record left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "db/free_map.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"
#include "tests/update/index_check.h"
#include "tests/update/update_fixture.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

struct ChainBlock {
  uint16_t record;
  uint16_t sequence;
  uint16_t owner;
  bool operator==(const ChainBlock&) const = default;
};

std::vector<ChainBlock> Chain(uint16_t document) {
  std::vector<ChainBlock> out;
  for (uint16_t r = document; r != 0 && out.size() < 100;) {
    const db::Block b = test::ReadDocRecord(r);
    out.push_back({r, DecodeLE16(b, db::kSequenceAt), DecodeLE16(b, db::kOwnerAt)});
    r = DecodeLE16(b, db::kNextAt);
  }
  return out;
}

std::string ChainText(uint16_t document) {
  std::string text;
  for (const ChainBlock& c : Chain(document)) {
    const db::Block b = test::ReadDocRecord(c.record);
    text.append(reinterpret_cast<const char*>(b.data() + db::kTextAt), db::kTextCapacity);
  }
  return text.substr(0, text.find('\x1A'));
}

// A text of about `blocks` text blocks whose words are `word` and numbers.
std::string TextOf(const std::string& word, int blocks) {
  std::string t = "Titel " + word + "\r\n";
  for (int i = 0; t.size() < static_cast<size_t>(blocks) * db::kTextCapacity - 40; ++i) {
    t += word + " zahl" + std::to_string(i) + " ";
  }
  return t;
}

class Phase4Test : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    SetConsole(&console_);
    test::PrepareDataDisk();
  }
  void TearDown() override { SetConsole(nullptr); }

  std::string Run() {
    ResetRunState();
    ClearFaults();
    console_ = StringConsole(std::string(20, '\n'));
    RunUpdateProgram();
    return console_.output();
  }
  // Runs until the update is done (back to the menu with all four phases
  // completed); the number of runs.
  // Two documents indexed, a third waiting, and a fresh run state: returns
  // the index of the two.
  std::string IndexTwoAndAddAThird() {
    test::AddNumberedDocuments(2);
    EXPECT_EQ(RunToEnd(), 1);
    const std::string before = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
    test::AddDocument("Titel drei\r\n");
    ResetRunState();
    ClearFaults();
    console_ = StringConsole(std::string(20, '\n'));
    return before;
  }
  int RunToEnd() {
    for (int runs = 1; runs <= 10; ++runs) {
      Run();
      if (test::ReadFileBytes(dir_.Path("KV1.BAT")) == "KVMENY\r\nKV0\r\n" && Marker() == 4) {
        return runs;
      }
    }
    return -1;
  }
  std::string Phase4Report() {
    const std::string out = console_.output();
    const size_t at = out.find("\r\nPhase 4\r\n");
    return at == std::string::npos ? "" : out.substr(at);
  }
  uint8_t Marker() { return db::ProgressMarker(test::ReadDocRecord(1)); }
  void SetDocumentCount(uint16_t n) {
    db::Block h = test::ReadDocRecord(1);
    db::SetSearchableCount(h, n);
    test::WriteDocRecord(1, h);
  }
  std::map<std::string, std::vector<uint16_t>> Index() {
    return test::Postings(test::DumpIndex(test::ReadFileBytes(dir_.Path("A/INV.KV0"))));
  }

  StringConsole console_;
};

TEST_F(Phase4Test, ChangedDocumentWhoseChainGrows) {
  const uint16_t d = test::AddIndexedDocument(TextOf("alt", 3));  // records 5, 6, 7
  test::AddIndexedDocument("Titel anderes\r\n");                  // record 8
  ASSERT_EQ(Chain(d).size(), 3u);
  const std::string text = TextOf("neu", 5);
  test::ChangeDocument(d, text);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Chain(d),
            (std::vector<ChainBlock>{{5, 1, 5}, {6, 2, 5}, {7, 3, 5}, {9, 4, 5}, {10, 5, 5}}));
  EXPECT_EQ(ChainText(d), text);
  EXPECT_EQ(Phase4Report(),
            "\r\nPhase 4\r\n1 ver\204nderte Dokumente verarbeitet\r\n0 neue Dokumente "
            "verarbeitet\r\n0 Dokumente entfernt\r\n");
  EXPECT_EQ(db::DocLast(test::ReadAccessHeader()), 10);
  EXPECT_EQ(db::IndexedMax(test::ReadDocRecord(1)), 10);
  EXPECT_EQ(Index()["NEU"], std::vector<uint16_t>{d});
}

TEST_F(Phase4Test, ChangedDocumentWhoseChainShrinks) {
  const uint16_t d = test::AddIndexedDocument(TextOf("alt", 3));  // records 5, 6, 7
  test::ChangeDocument(d, "Titel kurz\r\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Chain(d), (std::vector<ChainBlock>{{5, 1, 5}}));
  EXPECT_EQ(ChainText(d), "Titel kurz\r\n");
  // Record 6 became the map block of its group, record 7 is free: the next
  // document takes it.
  EXPECT_EQ(test::ReadDocRecord(6)[db::kTypeAt], db::kTypeMap);
  EXPECT_EQ(DecodeLE16(test::ReadDocRecord(7), db::kOwnerAt), 0);
  EXPECT_EQ(test::AddDocument("Titel wieder\r\n"), 7);
}

TEST_F(Phase4Test, NewAndDeletedDocumentsAndTheFreshStart) {
  // Texts without an index: the run is the first update of the database.
  const uint16_t gone = test::AddUnindexedText(TextOf("weg", 3));    // 5, 6, 7
  const uint16_t kept = test::AddUnindexedText("Titel bleibt\r\n");  // 8
  SetDocumentCount(2);
  const std::vector<uint16_t> added = test::AddNumberedDocuments(3);
  test::DeleteDocument(gone);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Phase4Report(),
            "\r\nPhase 4\r\n0 ver\204nderte Dokumente verarbeitet\r\n3 neue Dokumente "
            "verarbeitet\r\n1 Dokumente entfernt\r\n");
  EXPECT_EQ(db::SearchableCount(test::ReadDocRecord(1)), 4);
  for (uint16_t r : {5, 6, 7}) EXPECT_EQ(DecodeLE16(test::ReadDocRecord(r), db::kOwnerAt), 0) << r;
  EXPECT_EQ(ChainText(kept), "Titel bleibt\r\n");
  for (size_t i = 0; i < added.size(); ++i) {
    const std::string text = "dok" + std::to_string(i + 1) + " wort" + std::to_string(i + 1);
    EXPECT_EQ(ChainText(added[i]), text);
    EXPECT_EQ(Index()["WORT" + std::to_string(i + 1)], std::vector<uint16_t>{added[i]});
  }
  // The pending list starts afresh; TERM.KV0 and DUMMY1.KV0 are emptied.
  const db::AccessRecord access = test::ReadAccessHeader();
  EXPECT_EQ(db::PendingCount(access), 0);
  EXPECT_EQ(db::TermLast(access), 4);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/ACCESS.KV0")).size(), 512u);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/TERM.KV0")), std::string(5 * 256, '\0'));
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DUMMY1.KV0")), std::string(5 * 256, '\0'));
  // First update: only NEWINV.KV0 was renamed.
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/DUMMY2.KV0")));
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/NEWINV.KV0")));
  EXPECT_EQ(Marker(), 4);

  // The next update keeps the previous index as DUMMY2.KV0.
  const std::string first = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  test::ChangeDocument(kept, "Titel anders\r\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DUMMY2.KV0")), first);
  EXPECT_EQ(Index().count("BLEIBT"), 0u);
  EXPECT_EQ(Index()["ANDERS"], std::vector<uint16_t>{kept});
}

// When entries wait after a run, the last TERM record stays where it is: a
// text appended afterwards never lands on a waiting entry's text, even when
// that text is the last one in TERM.KV0.
TEST_F(Phase4Test, WaitingTextsSurviveALaterAppend) {
  const uint16_t first = test::AddDocument("Titel vorher\r\n");  // entry 1, waits
  test::AddNumberedDocuments(128);                               // entries 2..129
  // The waiting entry's text is written anew at the end of TERM.KV0, as a
  // change from the search program does.
  const std::string text = TextOf("wartet", 2);
  const uint16_t term_first = test::WriteTermText(first, text);
  {
    RecordFile access;
    ASSERT_EQ(access.Open("A:ACCESS.KV0", db::kAccessRecordSize), kOk);
    ASSERT_TRUE(db::RewritePendingEntry(
        access, 1, db::PendingEntry{first, term_first, 1, db::kStatusNew, db::kPendingMarker}));
    ASSERT_EQ(access.Close(), kOk);
  }
  const uint16_t term_last = db::TermLast(test::ReadAccessHeader());
  Run();
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("KV1.BAT")), "KV0\r\n");
  const db::AccessRecord after = test::ReadAccessHeader();
  EXPECT_EQ(db::PendingCount(after), 1);
  EXPECT_EQ(db::TermLast(after), term_last);

  const uint16_t later = test::AddDocument("Titel danach\r\n");
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(ChainText(first), text);
  EXPECT_EQ(ChainText(later), "Titel danach\r\n");
  EXPECT_EQ(Index()["WARTET"], std::vector<uint16_t>{first});
  EXPECT_EQ(Index()["DANACH"], std::vector<uint16_t>{later});
  EXPECT_EQ(Index().count("VORHER"), 0u);
}

// A chain is checked record by record for every copy of the run: the same
// chain read again by a later copy is no loop, a chain that runs back into
// itself is.
// A chain that loops is found before anything changes: the run stops in
// phase 1 (marker 0), the index stays, and the search goes on with it.
TEST_F(Phase4Test, ChainsAreCheckedForLoopsCopyByCopy) {
  dir_.ExpectDatabaseProblems({"l\204uft im Kreis"});
  const uint16_t twice = test::AddIndexedDocument(TextOf("alt", 3));  // 5, 6, 7
  test::ChangeDocument(twice, TextOf("erst", 2));
  test::ChangeDocument(twice, TextOf("dann", 3));
  RunToEnd();
  EXPECT_EQ(Phase4Report(),
            "\r\nPhase 4\r\n2 ver\204nderte Dokumente verarbeitet\r\n0 neue Dokumente "
            "verarbeitet\r\n0 Dokumente entfernt\r\n");
  EXPECT_EQ(Marker(), 4);
  const std::vector<ChainBlock> chain = Chain(twice);
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i].sequence, i + 1);
    EXPECT_EQ(chain[i].owner, twice);
  }

  const uint16_t looped = test::AddIndexedDocument(TextOf("alt", 3));
  const std::vector<ChainBlock> old_chain = Chain(looped);
  ASSERT_EQ(old_chain.size(), 3u);
  db::Block last = test::ReadDocRecord(old_chain[2].record);
  EncodeLE16(last, db::kNextAt, old_chain[1].record);
  test::WriteDocRecord(old_chain[2].record, last);
  test::ChangeDocument(looped, "Titel neu\r\n");
  const std::string index = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  const std::string out = Run();
  EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:DOC.KV0  16\r\n"), std::string::npos);
  EXPECT_EQ(out.find("Phase 2"), std::string::npos);
  EXPECT_EQ(Marker(), 0);
  EXPECT_TRUE(test::ReadFileBytes(dir_.Path("A/INV.KV0")) == index);
  EXPECT_EQ(DecodeLE16(test::ReadDocRecord(old_chain[0].record), db::kOwnerAt), looped);
}

// A pending entry naming document 0 (or one of the records 1 to 4) with a
// text to copy is damage: reported, nothing copied, no record taken.
TEST_F(Phase4Test, PendingEntryForAnAdministrationRecordIsDamage) {
  for (uint16_t document : {0, 4}) {
    SCOPED_TRACE(document);
    test::PrepareDataDisk();
    const std::string doc_before = test::ReadFileBytes(dir_.Path("A/DOC.KV0"));
    test::AddPendingEntry(document, test::WriteTermText(document, "Titel null\r\n"), 'A');
    const std::string out = Run();
    // Found where the entry is read, before anything is written.
    EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:ACCESS.KV0  16\r\n"), std::string::npos);
    EXPECT_EQ(Marker(), 0);
    EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DOC.KV0")).substr(512), doc_before.substr(512));
  }
  // The damaged entry stays for the user to see.
  dir_.ExpectDatabaseProblems({"Eintrag 1: Dokument 4 liegt nicht zwischen 5 und 4"});
}

// DOC.KV0 has reached the highest record the map covers and holds no free
// record: the growing text cannot be stored. The run stops before it changes
// anything (marker 0: the search goes on with the index as it stands), the
// report says how many records are missing, the chain goes back to the
// menu, and once records are free a rerun finishes: the deletions, newest,
// are taken first, and of three freed records in a group without a map one
// becomes the map block.
TEST_F(Phase4Test, NoFreeRecordForAGrowingText) {
  dir_.SkipDatabaseCheck("records up to the map's end laid out by hand");
  const uint16_t d = test::AddIndexedDocument("Titel eins\r\n");  // 5
  std::vector<uint16_t> spare;
  for (int i = 0; i < 3; ++i) spare.push_back(test::AddIndexedDocument("Titel frei\r\n"));
  db::AccessRecord access = test::ReadAccessHeader();
  db::SetDocLast(access, db::kMapCoverage);
  test::WriteAccessHeader(access);
  test::WriteDocRecord(db::kMapCoverage, db::FreeBlock());
  SetDocumentCount(4);
  const std::string text = TextOf("lang", 3);
  test::ChangeDocument(d, text);

  const std::string doc_before = test::ReadFileBytes(dir_.Path("A/DOC.KV0"));
  const std::string index_before = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  const std::string out = Run();
  EXPECT_NE(out.find("Datenbank voll: es fehlen 2 freie S\204tze in der Datei: A:DOC.KV0\r\n"
                     "Dokumente l\224schen und nochmal \232berarbeiten\r\n"
                     "Notieren Sie die Fehlermeldung\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Phase 2"), std::string::npos);
  EXPECT_EQ(Marker(), 0);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/INV.KV0")), index_before);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DOC.KV0")).substr(512), doc_before.substr(512));
  EXPECT_EQ(ChainText(d), "Titel eins\r\n");
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("KV1.BAT")), "KVMENY\r\nKV0\r\n");
  EXPECT_EQ(db::PendingCount(test::ReadAccessHeader()), 1);
  EXPECT_EQ(db::DocLast(test::ReadAccessHeader()), db::kMapCoverage);

  for (uint16_t r : spare) test::DeleteDocument(r);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(ChainText(d), text);
  EXPECT_EQ(Marker(), 4);
  EXPECT_EQ(Index()["LANG"], std::vector<uint16_t>{d});
  EXPECT_EQ(Index().count("EINS"), 0u);
  EXPECT_EQ(Index().count("FREI"), 0u);
  EXPECT_EQ(db::SearchableCount(test::ReadDocRecord(1)), 1);
}

TEST_F(Phase4Test, RenameFailureKeepsThePreviousIndex) {
  const std::string before = IndexTwoAndAddAThird();
  // Phase 1 renames DUMMY2.KV0 to NEWINV.KV0, phase 4 INV.KV0 to DUMMY2.KV0
  // and then NEWINV.KV0 to INV.KV0.
  ArmFault(FileStep::kRename, 3, kFailed);
  RunUpdateProgram();
  EXPECT_NE(console_.output().find("Fehler beim \231ffnen der Datei: A:NEWINV.KV0\r\n"
                                   "Notieren Sie die Fehlermeldung\r\n"),
            std::string::npos);
  EXPECT_EQ(Marker(), 3);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/INV.KV0")), before);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Index().size(), 6u);
  EXPECT_EQ(Index().count("DREI"), 1u);
}

// When the new index cannot be installed and the previous one cannot be put
// back either, the previous index waits as DUMMY2.KV0; the next run takes it
// up again instead of building an index of its own entries alone.
TEST_F(Phase4Test, PreviousIndexLeftAsDummy2IsTakenUpAgain) {
  const std::string before = IndexTwoAndAddAThird();
  ArmFault(FileStep::kRename, 3, kFailed, true);  // NEWINV.KV0 -> INV.KV0, and back
  RunUpdateProgram();
  ClearFaults();
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/INV.KV0")));
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DUMMY2.KV0")), before);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(Index().size(), 6u);
  EXPECT_EQ(Index().count("DREI"), 1u);
}

// Every failing file step of a run leaves a state from which further runs
// reach the same database as a run without faults.
class Phase4FaultTest : public Phase4Test {
 protected:
  using Snapshot = std::map<std::string, std::string>;
  Snapshot Take() {
    Snapshot s;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("A"))) {
      s[e.path().filename().string()] = test::ReadFileBytes(e.path().string());
    }
    return s;
  }
  void Restore(const Snapshot& s) {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("A"))) {
      std::filesystem::remove(e.path());
    }
    for (const auto& [name, bytes] : s) test::WriteFileBytes(dir_.Path("A/" + name), bytes);
  }
  std::vector<std::string> Texts(const std::vector<uint16_t>& docs) {
    std::vector<std::string> t;
    for (uint16_t d : docs) t.push_back(ChainText(d));
    return t;
  }
};

TEST_F(Phase4FaultTest, EveryFailingStepIsRecoveredByReruns) {
  std::vector<uint16_t> docs = {test::AddDocument(TextOf("eins", 1)),
                                test::AddDocument(TextOf("zwei", 2)),
                                test::AddDocument(TextOf("drei", 1))};
  ASSERT_EQ(RunToEnd(), 1);
  test::ChangeDocument(docs[0], TextOf("mehr", 3));
  test::DeleteDocument(docs[1]);
  docs.push_back(test::AddDocument("Titel vier\r\n"));
  const Snapshot start = Take();
  const std::string old_index = start.at("INV.KV0");

  ResetRunState();
  ClearFaults();
  console_ = StringConsole(std::string(20, '\n'));
  RunUpdateProgram();
  std::map<FileStep, uint32_t> steps;
  for (FileStep k : {FileStep::kRead, FileStep::kWrite, FileStep::kCreate, FileStep::kRename,
                     FileStep::kOpen, FileStep::kClose}) {
    steps[k] = StepCount(k);
  }
  const std::string want_index = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  const std::vector<std::string> want_texts = {Texts({docs[0]})[0], Texts({docs[2]})[0],
                                               Texts({docs[3]})[0]};
  const uint16_t want_count = db::SearchableCount(test::ReadDocRecord(1));

  for (const auto& [kind, count] : steps) {
    const uint32_t stride = kind == FileStep::kRead || kind == FileStep::kWrite ? 7 : 1;
    for (uint32_t nth = 1; nth <= count; nth += stride) {
      Restore(start);
      ResetRunState();
      ClearFaults();
      console_ = StringConsole(std::string(20, '\n'));
      ArmFault(kind, nth,
               kind == FileStep::kRead || kind == FileStep::kWrite ? kWriteFailed : kFailed);
      RunUpdateProgram();
      const std::string where =
          "step " + std::to_string(static_cast<int>(kind)) + " #" + std::to_string(nth);
      // Before phase 4 the index is untouched.
      if (console_.output().find("\r\nPhase 4\r\n") == std::string::npos) {
        EXPECT_TRUE(test::ReadFileBytes(dir_.Path("A/INV.KV0")) == old_index) << where;
      }
      if (HasFailure()) return;
      const std::string failed_run = console_.output();
      ASSERT_GE(RunToEnd(), 1) << where << failed_run << "\n-----\n" << console_.output();
      EXPECT_TRUE(test::ReadFileBytes(dir_.Path("A/INV.KV0")) == want_index) << where;
      EXPECT_EQ(
          (std::vector<std::string>{ChainText(docs[0]), ChainText(docs[2]), ChainText(docs[3])}),
          want_texts)
          << where;
      EXPECT_EQ(db::SearchableCount(test::ReadDocRecord(1)), want_count) << where;
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kv::test
