// The search program's changes of the database killed, or their power cut,
// at every host change: the copy back of a text changed with VERaendern and
// LOESCHEN. After each the user's next step (the menu started again, then
// ÜBER) and the files compared with those of the session without a crash,
// byte for byte, or, where the crash came before the change was made, with
// those of no change at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "db/database.h"
#include "menu/menu_program.h"
#include "platform/console.h"
#include "search/search_program.h"
#include "tests/support/access_in_use.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_loop.h"
#include "tests/support/test_env.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

template <typename Program>
void RunProgram(Program program, const std::string& input) {
  static StringConsole console;
  console = StringConsole(input);
  SetConsole(&console);
  ResetRunState();
  program();
}

void UpdateToEnd() {
  for (int runs = 0; runs < 8; ++runs) {
    RunProgram(RunUpdateProgram, std::string(20, '\n'));
    if (ReadFileBytes("KV1.BAT") == "KVMENY\r\nKV0\r\n") return;
  }
}

constexpr const char* kNextOut = "NEXT.OUT";

// The menu, ÜBER, and a search that shows every document: their screens go
// to NEXT.OUT.
void NextStep() {
  static StringConsole console;
  std::string out;
  auto run = [&](auto program, const std::string& input) {
    console = StringConsole(input);
    SetConsole(&console);
    ResetRunState();
    program();
    out += console.output();
  };
  run(RunMenuProgram, "B\nB\n");
  for (int runs = 0; runs < 8; ++runs) {
    run(RunUpdateProgram, std::string(20, '\n'));
    if (ReadFileBytes("KV1.BAT") == "KVMENY\r\nKV0\r\n") break;
  }
  run(RunSearchProgram, "F *\n\nZ\n\n\n\n\nB\n");
  WriteFileBytes(kNextOut, out);
}

class SearchCrashTest : public ProgramDirTest {
 protected:
  // A database of three documents read in and indexed.
  void SetUp() override {
    WriteFileBytes(dir_.Path("A/X.TXT"), "Erstes eins\r\nText%%%%%Zweites eins " +
                                             std::string(500, 'z') + "%%%%%Drittes drei");
    RunInChild([] {
      RunProgram(RunMenuProgram, "VOR\nDaten\nE\nL X.TXT\nN\nB\nB\n");
      UpdateToEnd();
    });
    ASSERT_TRUE(FileExistsOnHost(dir_.Path("A/INV.KV0")));
  }

  void Expect(const std::string& name, std::function<void()> session,
              const std::vector<uint32_t>* only = nullptr, uint32_t samples = CrashSamples()) {
    const FileTree start = TakeTree(dir_.path());
    CrashLoop loop;
    loop.root = dir_.path();
    loop.session = std::move(session);
    loop.next = NextStep;
    loop.samples = samples;
    loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0"};
    loop.normalize = [](const std::string& path, const std::string& bytes) {
      return path == "A/ACCESS.KV0" ? AccessInUse(bytes) : bytes;
    };
    loop.check = [] {
      return ReadFileBytes(kNextOut).find("Notieren Sie") == std::string::npos
                 ? std::string()
                 : "the next step reports an error";
    };
    RunInChild(NextStep);
    loop.accepted.push_back(TakeTree(dir_.path()));
    PutTree(dir_.path(), start);
    const CrashLoopResult result = RunCrashLoop(loop, only);
    ReportCrashLoop(name, result);
    EXPECT_GT(result.steps, 0u);
    EXPECT_EQ(result.failures, std::vector<std::string>{});
  }
  // The number of searchable documents the tree as it stands holds.
  uint16_t Searchable() {
    const std::string doc = ReadFileBytes(dir_.Path("A/DOC.KV0"));
    return doc.size() < 512
               ? 0
               : static_cast<uint8_t>(doc[256 + 12]) | static_cast<uint8_t>(doc[256 + 13]) << 8;
  }
};

// VERaendern hands a text to the word processor: the station row and the
// work file; cut off, the menu's next start clears the row.
TEST_F(SearchCrashTest, ChangeHandedToTheWordProcessor) {
  Expect("VER", [] { RunProgram(RunSearchProgram, "F eins\n\nV\n"); });
}

TEST_F(SearchCrashTest, CopyBackAfterAChange) {
  RunInChild([] { RunProgram(RunSearchProgram, "F eins\n\nV\n"); });
  ASSERT_TRUE(FileExistsOnHost(dir_.Path("A/WORK0.TXT")));
  std::string edited = "Erstes eins\r\nneu " + std::string(600, 'n') + "\r\n";
  edited.resize((edited.size() + 127) / 128 * 128, '\x1a');
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), edited);
  Expect("copy back after VER", [] { RunProgram(RunSearchProgram, "B\n"); });
  EXPECT_NE(ReadFileBytes(dir_.Path("A/DOC.KV0")).find(std::string(240, 'n')), std::string::npos);
}

// The copy back cut off between its text and its entry once left an entry
// whose text never reached TERM.KV0: the change could never be indexed, and
// later changes and updates reported read errors. Every write of the copy
// back to TERM.KV0 or ACCESS.KV0 and the exit's flush are tried.
TEST_F(SearchCrashTest, CopyBackCutOffBetweenItsTextAndItsEntry) {
  RunInChild([] { RunProgram(RunSearchProgram, "F eins\n\nV\n"); });
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), "Erstes eins\r\nneu\r\n\x1a");
  auto copy_back = [] { RunProgram(RunSearchProgram, "B\n"); };
  const std::vector<std::string> log = SessionLog(dir_.path(), copy_back);
  std::vector<uint32_t> only;
  for (uint32_t n = 1; n <= log.size(); ++n) {
    if (log[n - 1] == "write TERM.KV0" || log[n - 1] == "write ACCESS.KV0") only.push_back(n);
  }
  ASSERT_GE(only.size(), 2u);
  Expect("copy back, its text and entry writes", copy_back, &only);
}

// The copy back on an ACCESS.KV0 of its header alone, with many partial
// power cuts at each step: the file once kept its size of 512 bytes while
// its header, on the same page, counted the new entry past the end, and
// the next start reported a read error with the changed text wrong.
TEST_F(SearchCrashTest, PowerCutInACopyBackOnAnAccessFileOfItsHeaderAlone) {
  ASSERT_EQ(ReadFileBytes(dir_.Path("A/ACCESS.KV0")).size(), 512u);
  RunInChild([] { RunProgram(RunSearchProgram, "F eins\n\nV\n"); });
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), "Erstes eins\r\nanders\r\n\x1a");
  auto copy_back = [] { RunProgram(RunSearchProgram, "B\n"); };
  const std::vector<std::string> log = SessionLog(dir_.path(), copy_back);
  std::vector<uint32_t> only;
  for (uint32_t n = 1; n <= log.size(); ++n) {
    if (log[n - 1].ends_with("ACCESS.KV0")) only.push_back(n);
  }
  ASSERT_GE(only.size(), 2u);
  Expect("copy back, ACCESS.KV0 of its header alone", copy_back, &only, 32);
}

// ABSPeichern changes no database file; a crash leaves its save file missing,
// empty, or whole.
TEST_F(SearchCrashTest, Saving) {
  auto save = [] { RunProgram(RunSearchProgram, "F eins\n\nA\n7\nN\nN\nN\nN\nB\n"); };
  const FileTree start = TakeTree(dir_.path());
  RunInChild(save);
  const std::string whole = ReadFileBytes(dir_.Path("A/SAVE0007.KV0"));
  ASSERT_NE(whole.find("Zweites eins"), std::string::npos);
  PutTree(dir_.path(), start);
  CrashLoop loop;
  loop.root = dir_.path();
  loop.session = save;
  loop.next = NextStep;
  loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0"};
  const std::string path = dir_.Path("A/SAVE0007.KV0");
  loop.check = [path, whole] {
    if (!FileExistsOnHost(path)) return std::string();
    const std::string bytes = ReadFileBytes(path);
    return bytes.empty() || bytes == whole ? std::string() : "a save file written in part";
  };
  const CrashLoopResult result = RunCrashLoop(loop);
  ReportCrashLoop("ABSPeichern", result);
  EXPECT_GT(result.steps, 0u);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

TEST_F(SearchCrashTest, Deletion) {
  EXPECT_EQ(Searchable(), 3);
  Expect("LOESCHEN", [] { RunProgram(RunSearchProgram, "F eins\n\nL\nJ\nB\n"); });
  EXPECT_EQ(Searchable(), 1);
}

}  // namespace
}  // namespace kv::test
