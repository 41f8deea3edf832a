// The update chain killed, or its power cut, at every host change of its
// first, a middle and its last run; after each, the update is started again
// until it ends, and the database must be the one of the chain without a
// crash, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "common/error_flag.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_loop.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/update_program.h"

namespace kv {
namespace {

void RunOnce() {
  static StringConsole console;
  console = StringConsole(std::string(20, '\n'));
  SetConsole(&console);
  ResetRunState();
  RunUpdateProgram();
}

bool ChainEnded() {
  return test::ReadFileBytes("KV1.BAT") == "KVMENY\r\nKV0\r\n" &&
         db::ProgressMarker(test::ReadDocRecord(1)) == 4;
}

// ÜBER: the update runs until it leads back to the menu.
void UpdateToEnd() {
  for (int runs = 0; runs < 8; ++runs) {
    RunOnce();
    if (ChainEnded()) return;
  }
}

class UpdateCrashTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    test::PrepareDataDisk();
    test::WriteSystemFile("A:STOPWORD.TXT", "der die das");
    test::WriteSystemFile("A:SYNONYM.TXT", "auto = wagen;");
    for (int i = 0; i < 6; ++i) {
      std::string text = "Titel alt" + std::to_string(i) + "\r\nauto wort" + std::to_string(i);
      while (text.size() < 300u + 200u * i) text += " fuell" + std::to_string(i);
      docs_.push_back(test::AddDocument(text + "\r\n"));
    }
    test::RunInChild(UpdateToEnd);
    // The chain under test: changed (longer, shorter), deleted and new
    // documents, three runs of entries.
    test::ChangeDocument(docs_[0], "Titel kurz\r\nwagen\r\n");
    test::ChangeDocument(docs_[1], std::string("Titel lang\r\n") + std::string(900, 'x') + "\r\n");
    test::DeleteDocument(docs_[2]);
    for (int i = 0; i < 140; ++i)
      test::AddDocument("Titel neu" + std::to_string(i) + "\r\nauto\r\n");
    test::DeleteDocument(docs_[3]);
    test::ChangeDocument(docs_[4], "Titel anders\r\nneu wort\r\n");
    for (int i = 0; i < 125; ++i) test::AddDocument("Titel mehr" + std::to_string(i) + "\r\n");
  }

  test::CrashLoopResult Loop(int runs_before, uint32_t stride) {
    for (int i = 0; i < runs_before; ++i) test::RunInChild(RunOnce);
    test::CrashLoop loop;
    loop.root = dir_.path();
    loop.session = RunOnce;
    loop.next = UpdateToEnd;
    loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0", "KV1.BAT"};
    loop.stride = stride;
    return test::RunCrashLoop(loop);
  }

  std::vector<uint16_t> docs_;
};

TEST_F(UpdateCrashTest, FirstRunOfTheChain) {
  const auto result = Loop(0, 1);
  test::ReportCrashLoop("update, first run", result);
  EXPECT_GT(result.steps, 10u);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

TEST_F(UpdateCrashTest, MiddleRunOfTheChain) {
  const auto result = Loop(1, 1);
  test::ReportCrashLoop("update, middle run", result);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

TEST_F(UpdateCrashTest, LastRunOfTheChain) {
  const auto result = Loop(2, 1);
  test::ReportCrashLoop("update, last run", result);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace kv
