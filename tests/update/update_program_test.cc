// The update program as a whole: start, banner, phase sequence, progress
// marker, end and KV1.BAT.
#include "update/update_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"

namespace kv::test {
namespace {

const std::string kBanner =
    "\033[H\033[2J"
    "Belmora                 Suchindex-\232berarbeitung\r\n" +
    std::string(48, '-') + "\r\n\r\nPhase 1\r\n";
const std::string kNoLists =
    "Keine Leerw\224rter definiert\r\n"
    "Alle W\224rter in den Dokumenten k\224nnen gesucht werden\r\n"
    "Keine Synonyme definiert\r\n";
const std::string kPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n";
const std::string kBackToMenu = "KVMENY\r\nKV0\r\n";

class UpdateProgramTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  // One run of the program in a fresh process state.
  std::string Run() {
    ResetRunState();
    ClearFaults();
    console_.ClearOutput();
    EXPECT_EQ(RunUpdateProgram(), 0);
    return console_.output();
  }
  uint8_t Marker() { return db::ProgressMarker(test::ReadDocRecord(1)); }
  std::string Kv1() { return test::ReadFileBytes(dir_.Path("KV1.BAT")); }

  StringConsole console_{"\n\n\n\n"};
};

TEST_F(UpdateProgramTest, EmptyPendingListRunsAllPhases) {
  test::PrepareDataDisk();
  EXPECT_EQ(Run(), kBanner + kNoLists +
                       "\r\n0 Dokumente verarbeitet\r\n"
                       "\r\nPhase 2\r\n-\r\n0 W\224rter sortiert\r\n"
                       "\r\nPhase 3\r\n\r\n"
                       "\r\nPhase 4\r\n"
                       "0 ver\204nderte Dokumente verarbeitet\r\n"
                       "0 neue Dokumente verarbeitet\r\n"
                       "0 Dokumente entfernt\r\n");
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(Marker(), 4);
  EXPECT_EQ(Kv1(), kBackToMenu);
  // An empty root of level 1 in record 1, and its copy in record 0.
  std::string root(512, '\0');
  root[0] = 1;
  root[5] = 1;
  EXPECT_EQ(test::SystemFileBytes("A:INV.KV0"), root + root);
  for (const char* gone : {"A:KEYWORDS.KV0", "A:SYNTAB.KV0", "A:NEWINV.KV0", "A:QJSORT1.KV0"}) {
    EXPECT_FALSE(test::SystemFileExists(gone)) << gone;
  }
}

TEST_F(UpdateProgramTest, MissingConfigurationStopsTheChain) {
  dir_.ExpectDatabaseProblems({"Fortschrittsmarke 3: "});
  test::PrepareDataDisk();
  test::WriteDocRecord(1, [] {
    db::Block b = test::ReadDocRecord(1);
    db::SetProgressMarker(b, 3);
    return b;
  }());
  ASSERT_EQ(::unlink(dir_.Path("KVSYS.COM").c_str()), 0);
  EXPECT_EQ(Run(), "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n");
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(Marker(), 3);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("KV1.BAT")));
  EXPECT_EQ(Kv1(), "");
}

// The disk was never prepared beyond DOC.KV0: the error, the banner, no
// phase, marker 0, and the chain goes back to the menu instead of starting
// the update again.
TEST_F(UpdateProgramTest, MissingAccessFileRunsNoPhase) {
  test::PrepareDataDisk();
  db::Block header = test::ReadDocRecord(1);
  db::SetProgressMarker(header, 4);
  test::WriteDocRecord(1, header);
  ASSERT_EQ(::unlink(dir_.Path("A/ACCESS.KV0").c_str()), 0);
  EXPECT_EQ(Run(), "Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n" + kPause + kBanner);
  EXPECT_EQ(Marker(), 0);
  EXPECT_EQ(Kv1(), "KVMENY\r\nKV0\r\n");
  EXPECT_FALSE(test::SystemFileExists("A:KEYWORDS.KV0"));
}

// The same at the end of a scripted input: the chain stops instead of
// starting the failing update again and again.
TEST_F(UpdateProgramTest, FailureAtEndOfInputStopsTheChain) {
  test::PrepareDataDisk();
  ASSERT_EQ(::unlink(dir_.Path("A/ACCESS.KV0").c_str()), 0);
  StringConsole no_input("");
  SetConsole(&no_input);
  ResetRunState();
  RunUpdateProgram();
  EXPECT_EQ(no_input.output(),
            "Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n"
            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" +
                kBanner);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("KV1.BAT")));
  EXPECT_EQ(Kv1(), "");
}

// Phase 1 cannot open DOC.KV0, nor can the end: no marker, KV1.BAT all the same.
TEST_F(UpdateProgramTest, MissingDocFileLeavesNoMarker) {
  test::PrepareDataDisk();
  ASSERT_EQ(::unlink(dir_.Path("A/DOC.KV0").c_str()), 0);
  const std::string open_error = "Fehler beim \231ffnen der Datei: A:DOC.KV0 255\r\n" + kPause;
  EXPECT_EQ(Run(), kBanner + open_error + "\r\n0 Dokumente verarbeitet\r\n" + open_error);
  EXPECT_FALSE(test::SystemFileExists("A:DOC.KV0"));
  EXPECT_EQ(Kv1(), kBackToMenu);
}

// A word in two synonym groups: phase 2 refuses it, the update stops with
// marker 1, the index is not touched.
TEST_F(UpdateProgramTest, WordInTwoGroupsStopsAfterPhase2) {
  test::PrepareDataDisk();
  test::WriteSystemFile("A:SYNONYM.TXT", "auto = wagen;\r\nkarre = wagen;\r\n");
  test::AddDocument("Ein Wagen");
  const std::string out = Run();
  EXPECT_NE(out.find("Synonym mehr als einmal spezifiziert\r\nSynonym-Wort: WAGEN"),
            std::string::npos);
  EXPECT_EQ(out.find("Phase 3"), std::string::npos);
  EXPECT_TRUE(ErrorFlag());
  // Nothing of the index or the texts changed: the search goes on.
  EXPECT_EQ(Marker(), 0);
  EXPECT_FALSE(test::SystemFileExists("A:INV.KV0"));
  EXPECT_FALSE(test::SystemFileExists("A:NEWINV.KV0"));
  EXPECT_EQ(Kv1(), kBackToMenu);
}

// 300 waiting entries: the first run takes 300 down to 173, the second 172
// down to 45, the third the rest and returns to the menu.
TEST_F(UpdateProgramTest, ThreeHundredEntriesTakeThreeRuns) {
  test::PrepareDataDisk();
  const std::vector<uint16_t> docs = test::AddNumberedDocuments(300);
  struct Expected {
    int taken;
    uint16_t left;
    const char* kv1;
  };
  const Expected runs[] = {
      {128, 172, "KV0\r\n"}, {128, 44, "KV0\r\n"}, {44, 0, "KVMENY\r\nKV0\r\n"}};
  for (const Expected& e : runs) {
    SCOPED_TRACE(e.left);
    const std::string out = Run();
    const std::string phase1 = kBanner + kNoLists + std::string(e.taken, '-') + "\r\n" +
                               std::to_string(e.taken) + " Dokumente verarbeitet\r\n";
    EXPECT_EQ(out.substr(0, phase1.size()), phase1);
    EXPECT_FALSE(ErrorFlag());
    EXPECT_EQ(Marker(), 4);
    EXPECT_EQ(Kv1(), e.kv1);
    const db::AccessRecord access = test::ReadAccessHeader();
    EXPECT_EQ(db::PendingCount(access), e.left);
    EXPECT_EQ(db::RemainingFlag(test::ReadDocRecord(1)), e.left > 0 ? 1 : 0);
    // The entries taken so far have their texts in DOC.KV0, the others not.
    for (size_t i = 0; i < docs.size(); ++i) {
      const bool taken = i >= e.left;
      EXPECT_EQ(db::DecodeBlockHeader(test::ReadDocRecord(docs[i])).owner, taken ? docs[i] : 0)
          << "entry " << i + 1;
    }
  }
}

}  // namespace
}  // namespace kv::test
