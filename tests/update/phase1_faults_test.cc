// Phase 1 under failing file steps: every failure is reported once, the
// progress marker stays 0, the index is not touched, and a rerun finishes.
#include <gtest/gtest.h>

#include <string>

#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/phase1.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

constexpr const char* kPause = "Notieren Sie die Fehlermeldung";

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A database with stop words, synonyms, an indexed document that was
// changed, a deleted one and a new one, after one complete update.
void BuildDatabase(test::TempProgramDir& dir) {
  test::PrepareDataDisk();
  test::WriteSystemFile("A:STOPWORD.TXT", "der die das");
  test::WriteSystemFile("A:SYNONYM.TXT", "auto = wagen, kfz;");
  const uint16_t changed = test::AddIndexedDocument("Der alte Wagen " + std::string(300, '.'));
  const uint16_t deleted = test::AddIndexedDocument("Ein Fahrrad");
  StringConsole quiet("\n\n\n\n");
  SetConsole(&quiet);
  ResetRunState();
  RunUpdateProgram();
  ASSERT_FALSE(ErrorFlag()) << quiet.output();
  test::ChangeDocument(changed, "Der neue Wagen " + std::string(300, '.') + " Motorrad");
  test::DeleteDocument(deleted);
  test::AddDocument("Die Eisenbahn");
  (void)dir;
}

struct StepKind {
  FileStep step;
  Result code;
  const char* name;
};

const StepKind kKinds[] = {
    {FileStep::kOpen, kFailed, "open"},     {FileStep::kCreate, kFailed, "create"},
    {FileStep::kRead, kReadFailed, "read"}, {FileStep::kWrite, kWriteFailed, "write"},
    {FileStep::kClose, kFailed, "close"},
};

// Counts the steps of each kind phase 1 takes on the database.
std::array<uint32_t, std::size(kKinds)> CountSteps() {
  test::TempProgramDir dir;
  BuildDatabase(dir);
  StringConsole console("\n");
  SetConsole(&console);
  ResetRunState();
  UpdateRun run;
  EXPECT_TRUE(StartRun(run));
  ClearFaults();
  EXPECT_TRUE(RunPhase1(run));
  dir.ExpectDatabaseProblems({"Fortschrittsmarke 1: "});  // phase 1 alone
  std::array<uint32_t, std::size(kKinds)> counts{};
  for (size_t k = 0; k < std::size(kKinds); ++k) counts[k] = StepCount(kKinds[k].step);
  return counts;
}

TEST(Phase1FaultTest, EveryFailingStepIsReportedAndARerunFinishes) {
  const auto counts = CountSteps();
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    ASSERT_GT(counts[k], 0u) << kKinds[k].name;
    for (uint32_t n = 1; n <= counts[k]; ++n) {
      SCOPED_TRACE(std::string(kKinds[k].name) + " step " + std::to_string(n));
      test::TempProgramDir dir;
      BuildDatabase(dir);
      const std::string index = test::SystemFileBytes("A:INV.KV0");
      const std::string access = test::SystemFileBytes("A:ACCESS.KV0");

      StringConsole console("\n\n\n\n");
      SetConsole(&console);
      ResetRunState();
      UpdateRun run;
      ASSERT_TRUE(StartRun(run));
      ClearFaults();
      ArmFault(kKinds[k].step, n, kKinds[k].code);
      RunPhases(run);
      ClearFaults();
      EXPECT_TRUE(ErrorFlag());
      EXPECT_EQ(run.phases_completed, 0);
      EndRun(run);
      EXPECT_EQ(Count(console.output(), kPause), 1u) << console.output();
      EXPECT_EQ(console.output().find("Phase 2"), std::string::npos);
      EXPECT_EQ(db::ProgressMarker(test::ReadDocRecord(1)), 0);
      EXPECT_EQ(test::SystemFileBytes("A:INV.KV0"), index);
      // Back to the menu, or (when the failure came while the entries were
      // taken) a further run.
      const std::string kv1 = test::ReadFileBytes(dir.Path("KV1.BAT"));
      EXPECT_TRUE(kv1 == "KVMENY\r\nKV0\r\n" || kv1 == "KV0\r\n") << kv1;
      // The pending list is as it was (the entry count and the list).
      EXPECT_EQ(db::PendingCount(test::ReadAccessHeader()), 3);
      EXPECT_EQ(test::SystemFileBytes("A:ACCESS.KV0").substr(512), access.substr(512));

      StringConsole rerun("\n\n\n\n");
      SetConsole(&rerun);
      ResetRunState();
      RunUpdateProgram();
      EXPECT_FALSE(ErrorFlag()) << rerun.output();
      EXPECT_EQ(db::ProgressMarker(test::ReadDocRecord(1)), 4);
      EXPECT_EQ(test::ReadFileBytes(dir.Path("KV1.BAT")), "KVMENY\r\nKV0\r\n");
      EXPECT_EQ(db::PendingCount(test::ReadAccessHeader()), 0);
      EXPECT_NE(test::SystemFileBytes("A:INV.KV0"), index);
    }
  }
}

}  // namespace
}  // namespace kv::test
