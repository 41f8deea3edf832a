// What a successful phase 3 does to the data disk: it writes the complete new
// index as NEWINV.KV0 and deletes KEYWORDS.KV0 and SYNTAB.KV0; every other
// file, INV.KV0 above all, keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/index_check.h"
#include "tests/update/update_fixture.h"
#include "update/phase1.h"
#include "update/phase2.h"
#include "update/phase3.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

class Phase3FilesTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    SetConsole(&console_);
    test::PrepareDataDisk();
  }
  void TearDown() override { SetConsole(nullptr); }

  std::map<std::string, std::string> Disk() {
    std::map<std::string, std::string> s;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("A"))) {
      s[e.path().filename().string()] = test::ReadFileBytes(e.path().string());
    }
    return s;
  }

  StringConsole console_{std::string(20, '\n')};
};

TEST_F(Phase3FilesTest, OnlyTheNewIndexIsWrittenAndTheWorkFilesGo) {
  test::WriteSystemFile("A:SYNONYM.TXT", "auto = wagen, kfz;");
  const uint16_t kept = test::AddDocument("Titel bleibt auto\r\n");
  const uint16_t changed = test::AddDocument("Titel vorher\r\n");
  ResetRunState();
  RunUpdateProgram();
  ASSERT_EQ(db::ProgressMarker(test::ReadDocRecord(1)), 4);
  test::ChangeDocument(changed, "Titel nachher\r\n");
  test::AddDocument("Titel neu\r\n");

  ResetRunState();
  ClearFaults();
  UpdateRun run;
  ASSERT_TRUE(StartRun(run));
  ASSERT_TRUE(RunPhase1(run));
  ASSERT_TRUE(RunPhase2(run));
  std::map<std::string, std::string> before = Disk();
  ASSERT_EQ(before.count("KEYWORDS.KV0"), 1u);
  ASSERT_EQ(before.count("SYNTAB.KV0"), 1u);
  ASSERT_TRUE(RunPhase3(run));
  run.disk.access().Close();
  // Phases 1 to 3 alone leave the update unfinished (the end of the run,
  // which writes the marker, does not run).
  dir_.ExpectDatabaseProblems({"Fortschrittsmarke 1: "});
  std::map<std::string, std::string> after = Disk();

  ASSERT_EQ(after.count("NEWINV.KV0"), 1u);
  const std::string new_index = after["NEWINV.KV0"];
  after.erase("NEWINV.KV0");
  before.erase("KEYWORDS.KV0");
  before.erase("SYNTAB.KV0");
  EXPECT_TRUE(after == before);  // INV.KV0 among them, byte for byte
  ASSERT_NE(new_index, before["INV.KV0"]);
  auto postings = test::Postings(test::DumpIndex(new_index));
  EXPECT_EQ(postings["NACHHER"], std::vector<uint16_t>{changed});
  EXPECT_EQ(postings.count("VORHER"), 0u);
  EXPECT_EQ(postings["BLEIBT"], std::vector<uint16_t>{kept});
  EXPECT_EQ(test::Postings(test::DumpIndex(before["INV.KV0"]))["VORHER"],
            std::vector<uint16_t>{changed});
}

}  // namespace
}  // namespace kv::test
