// The update chain killed, or its power cut, at every host change of its
// first, a middle and its last run; after each, the update is started again
// until it ends, and the database must be the one of the chain without a
// crash, byte for byte. Also the disk full from each write of a run on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_loop.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/sort.h"
#include "update/update_program.h"

namespace kv::test {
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

// Crashes at the steps where an update once went wrong for good: each must
// end, after the update is started again, as the chain without a crash.
//   1. just before the text write and just before the ACCESS header write of
//      a run that leaves entries waiting (the document count was added twice);
//   2. between two writes of one DOC.KV0 flush, in a run whose changed text
//      grows past the end of the file (a first record linked to a record
//      past the end of the file, and no rerun could read the chain);
//   3. just after NEWACC.KV0 replaced ACCESS.KV0 in the last run (texts lost);
//   6. at the creation of TERM.KV0 in the last run (old texts left in it).
TEST_F(UpdateCrashTest, StepsThatOnceLostOrStuck) {
  struct Case {
    const char* name;
    int runs_before;
    std::function<uint32_t(const std::vector<std::string>&)> step;
  };
  auto after = [](const std::string& mark, const std::string& what) {
    return [mark, what](const std::vector<std::string>& log) {
      const uint32_t m = test::FindChange(log, mark);
      return m == 0 ? 0 : test::FindChange(log, what, m + 1);
    };
  };
  const Case cases[] = {
      {"text write, entries waiting", 0, after("rename NEWINV.KV0", "write DOC.KV0")},
      {"ACCESS header write, entries waiting", 0, after("fsync DOC.KV0", "write ACCESS.KV0")},
      {"second write of a DOC.KV0 flush", 0,
       [](const std::vector<std::string>& log) -> uint32_t {
         for (uint32_t n = 2; n <= log.size(); ++n) {
           if (log[n - 1] == "write DOC.KV0" && log[n - 2] == "write DOC.KV0") return n;
         }
         return 0;
       }},
      {"after NEWACC.KV0 took the name", 2,
       [](const std::vector<std::string>& log) {
         const uint32_t m = test::FindChange(log, "rename NEWACC.KV0 ACCESS.KV0");
         return m == 0 ? 0 : m + 1;
       }},
      {"creation of TERM.KV0 in the last run", 2,
       [](const std::vector<std::string>& log) {
         return test::FindChange(log, "create TERM.KV0");
       }},
  };
  const test::FileTree start = test::TakeTree(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PutTree(dir_.path(), start);
    for (int i = 0; i < c.runs_before; ++i) test::RunInChild(RunOnce);
    const std::vector<std::string> log = test::SessionLog(dir_.path(), RunOnce);
    const std::vector<uint32_t> only = {c.step(log)};
    ASSERT_NE(only[0], 0u);
    test::CrashLoop loop;
    loop.root = dir_.path();
    loop.session = RunOnce;
    loop.next = UpdateToEnd;
    loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0", "KV1.BAT"};
    const auto result = test::RunCrashLoop(loop, &only);
    EXPECT_EQ(result.tried, 2u + loop.samples);
    EXPECT_EQ(result.failures, std::vector<std::string>{});
  }
  EXPECT_EQ(db::SearchableCount(test::ReadDocRecord(1)), 6 - 2 + 265);
}

// Partial power cuts, many of them, at every step of phase 4's commit of
// DOC.KV0 (from its first write of the run's texts to the ACCESS header
// that takes the entries off): the run's records once were lost while the
// free-record directory (DOC.KV0 offset 1024) that names them persisted,
// and every later update stopped in phase 1 with a read error on DOC.KV0.
TEST_F(UpdateCrashTest, PowerCutInTheCommitOfTheRunsTexts) {
  const std::vector<std::string> log = test::SessionLog(dir_.path(), RunOnce);
  const uint32_t from =
      test::FindChange(log, "write DOC.KV0", test::FindChange(log, "rename NEWINV"));
  const uint32_t to = test::FindChange(log, "write ACCESS.KV0", from);
  ASSERT_NE(from, 0u);
  ASSERT_GT(to, from);
  std::vector<uint32_t> only;
  for (uint32_t n = from; n <= to; ++n) only.push_back(n);
  test::CrashLoop loop;
  loop.root = dir_.path();
  loop.session = RunOnce;
  loop.next = UpdateToEnd;
  loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0", "KV1.BAT"};
  loop.samples = 16;
  const auto result = test::RunCrashLoop(loop, &only);
  test::ReportCrashLoop("update, commit of the run's texts", result);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

TEST_F(UpdateCrashTest, FirstRunOfTheChain) {
  const auto result = Loop(0, 1);
  test::ReportCrashLoop("update, first run", result);
  EXPECT_GT(result.steps, 10u);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

// The first run with the work files of its sort on the disk (a limit of
// 0), killed or its power cut at every host change; the runs after it keep
// their work files in memory: the same database, and no work file that the
// crash left is still there.
TEST_F(UpdateCrashTest, FirstRunWithTheSortWorkFilesOnTheDisk) {
  test::CrashLoop loop;
  loop.root = dir_.path();
  loop.session = [] {
    SetWorkFilesInMemoryMax(0);
    RunOnce();
  };
  loop.next = [] {
    SetWorkFilesInMemoryMax(kWorkFilesInMemoryMax);
    UpdateToEnd();
  };
  loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0", "KV1.BAT"};
  loop.check = [this]() -> std::string {
    std::string left;
    for (const char* f : {"A/QJSORT1.KV0", "A/QJSORT2.KV0", "A/QJSORT3.KV0", "A/QJSORT4.KV0"}) {
      if (test::FileExistsOnHost(dir_.Path(f))) left += std::string(" ") + f + " left";
    }
    return left;
  };
  const auto log = test::SessionLog(dir_.path(), loop.session);
  ASSERT_NE(test::FindChange(log, "create QJSORT1.KV0"), 0u);
  const auto result = test::RunCrashLoop(loop);
  test::ReportCrashLoop("update, first run, work files on the disk", result);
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
}  // namespace kv::test

namespace kv::test {
namespace {

// The disk full from the n-th write of the first run on, for every 25th n
// (each one with KV_CRASH_FULL=1): the run
// stops with the failing write reported as a full disk, and once room is
// freed the update ends as the chain on a disk with room.
TEST_F(UpdateCrashTest, FullDiskAtEveryWriteOfARunAndThenRoomAgain) {
  const test::FileTree start = test::TakeTree(dir_.path());
  uint32_t writes = 0;
  {
    int pipe_fd[2];
    ASSERT_EQ(::pipe(pipe_fd), 0);
    test::RunInChild([&] {
      RunOnce();
      const uint32_t n = StepCount(FileStep::kWrite);
      (void)!::write(pipe_fd[1], &n, sizeof n);
    });
    ASSERT_EQ(::read(pipe_fd[0], &writes, sizeof writes), static_cast<ssize_t>(sizeof writes));
    ::close(pipe_fd[0]);
    ::close(pipe_fd[1]);
  }
  test::PutTree(dir_.path(), start);
  test::RunInChild(UpdateToEnd);
  const test::FileTree want = test::TakeTree(dir_.path());
  ASSERT_GT(writes, 10u);
  const char* const compared[] = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0"};
  std::vector<std::string> failures;
  const uint32_t stride = test::CrashStride(25);
  uint32_t tried = 0;
  for (uint32_t n = writes; n >= 1; n = n > stride ? n - stride : 0) {
    ++tried;
    test::PutTree(dir_.path(), start);
    test::RunInChild([n] {
      ClearFaults();
      ArmDiskFull(n);
      static StringConsole console;
      console = StringConsole(std::string(20, '\n'));
      SetConsole(&console);
      ResetRunState();
      RunUpdateProgram();
      const std::string out = console.output();
      const bool reported = out.find("Der Datentr\204ger ist voll") != std::string::npos;
      test::WriteFileBytes("RUN.OUT", reported || out.find("Notieren") == std::string::npos
                                          ? "ok"
                                          : "an error not named as a full disk");
    });
    const std::string run = test::ReadFileBytes(dir_.Path("RUN.OUT"));
    test::RunInChild(UpdateToEnd);
    const test::FileTree got = test::TakeTree(dir_.path());
    std::string problem = run == "ok" ? "" : run;
    for (const char* name : compared) {
      if (got.count(name) == 0 || got.at(name) != want.at(name)) problem += std::string(" ") + name;
    }
    if (!problem.empty())
      failures.push_back("full from write " + std::to_string(n) + ":" + problem);
  }
  std::printf("[ full disk  ] update, first run: %u writes, %u tried\n", writes, tried);
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace kv::test
