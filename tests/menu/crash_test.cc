// The menu's sessions that change the data disk (VOR, LESE, SCHREIB with the
// document copy, KOPIE) killed, or their power cut, at every host change;
// after each the user's next step (the menu started again, VOR again where the
// disk is not prepared, then ÜBER) and the files compared with those of the
// session without a crash, byte for byte. Where a session enters several
// documents, a crash may leave fewer entered: the result must then be that of
// the session entering only the first ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "copydoc/copy_program.h"
#include "db/database.h"
#include "menu/menu_program.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/access_in_use.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_loop.h"
#include "tests/support/test_env.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

// Runs one program on `input`; its screen goes to the host file `out` (when
// given), appended.
template <typename Program>
void RunProgram(Program program, const std::string& input, const char* out = nullptr) {
  static StringConsole console;
  console = StringConsole(input);
  SetConsole(&console);
  ResetRunState();
  program();
  if (out != nullptr) {
    kv::test::WriteFileBytes(out, kv::test::ReadFileBytes(out) + console.output());
  }
}

constexpr const char* kNextOut = "NEXT.OUT";

void UpdateToEnd() {
  for (int runs = 0; runs < 40; ++runs) {
    RunProgram(RunUpdateProgram, std::string(20, '\n'), kNextOut);
    if (kv::test::ReadFileBytes("KV1.BAT") == "KVMENY\r\nKV0\r\n") return;
  }
}

// The user's next step: the menu again (it shows a disk that a cut-off VOR
// left as not prepared, and then VOR is done again), then ÜBER.
void NextStep(const std::string& title) {
  std::remove(kNextOut);
  if (!db::DiskPrepared("A:ACCESS.KV0")) {
    const bool asks = kv::test::FileExistsOnHost("A/DOC.KV0");
    RunProgram(RunMenuProgram, std::string("VOR\n") + (asks ? "JA\n" : "") + title + "\nB\n",
               kNextOut);
  } else {
    RunProgram(RunMenuProgram, "B\nB\n", kNextOut);
  }
  UpdateToEnd();
}

// Records past the last one in use (ACCESS header) are not part of the
// database: a document whose entry a crash cut off may leave blocks there.
std::string InUse(const std::string& path, const std::string& bytes, const std::string& access) {
  if (access.size() < 6) return bytes;
  const auto* a = reinterpret_cast<const uint8_t*>(access.data());
  const size_t last = path == "A/DOC.KV0" ? a[4] | a[5] << 8 : a[2] | a[3] << 8;
  return bytes.substr(0, std::min(bytes.size(), (last + 1) * db::kBlockSize));
}

class MenuCrashTest : public MenuTest {
 protected:
  test::CrashLoop Loop(std::function<void()> session, const std::string& title = "Neu") {
    test::CrashLoop loop;
    loop.root = dir_.path();
    loop.session = std::move(session);
    loop.next = [title] { NextStep(title); };
    // (DUMMY1.KV0 is never read: a rerun may leave it where the uninterrupted
    // run deleted it.)
    loop.compared = {"A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/INV.KV0", "KV0.BAT"};
    const std::string root = dir_.path();
    loop.normalize = [root](const std::string& path, const std::string& bytes) {
      if (path == "A/ACCESS.KV0") return test::AccessInUse(bytes);
      if (path != "A/DOC.KV0" && path != "A/TERM.KV0") return bytes;
      return InUse(path, bytes, kv::test::ReadFileBytes(root + "/A/ACCESS.KV0"));
    };
    loop.check = [] {
      const std::string out = kv::test::ReadFileBytes(kNextOut);
      return out.find("Notieren Sie") == std::string::npos ? std::string()
                                                           : "the next step reports an error";
    };
    return loop;
  }
  // The tree after `session` and the next step, both without a crash, from
  // the tree `start`.
  test::FileTree Outcome(const test::FileTree& start, const std::function<void()>& session) {
    test::PutTree(dir_.path(), start);
    test::RunInChild(session);
    test::RunInChild([] { NextStep("Neu"); });
    return test::TakeTree(dir_.path());
  }
  // A loop over LESE of X.TXT holding `documents`, which may rightly end with
  // only the first k of them read in (k from 0 up): those outcomes accepted,
  // and the disk left with the whole file in place.
  test::CrashLoop ReadingLoop(const std::vector<std::string>& documents) {
    auto file_of = [&](size_t k) {
      std::string file;
      for (size_t i = 0; i < k; ++i) file += (i ? "%%%%%" : "") + documents[i];
      return file;
    };
    auto lese = [] { RunProgram(RunMenuProgram, "E\nL X.TXT\nN\nB\nB\n"); };
    const test::FileTree base = test::TakeTree(dir_.path());
    test::CrashLoop loop = Loop(lese);
    for (size_t k = 0; k < documents.size(); ++k) {
      test::FileTree start = base;
      if (k > 0) start["A/X.TXT"] = file_of(k);
      loop.accepted.push_back(Outcome(
          start, k > 0 ? std::function<void()>(lese) : [] {}));
    }
    test::FileTree start = base;
    start["A/X.TXT"] = file_of(documents.size());
    test::PutTree(dir_.path(), start);
    return loop;
  }
  void Expect(const std::string& name, const test::CrashLoop& loop) {
    const test::FileTree start = test::TakeTree(dir_.path());
    const test::CrashLoopResult result = test::RunCrashLoop(loop);
    test::ReportCrashLoop(name, result);
    EXPECT_GT(result.steps, 0u);
    EXPECT_EQ(result.failures, std::vector<std::string>{});
    test::PutTree(dir_.path(), start);
  }
};

// A power cut before the new files are durable gives the old database back
// whole; otherwise the disk is the new one, or not prepared (VOR again).
TEST_F(MenuCrashTest, Preparation) {
  MakePreparedDisk("Alt");
  kv::test::WriteFileBytes(Host("X.TXT"), "eins%%%%%zwei");
  test::RunInChild([] {
    RunProgram(RunMenuProgram, "E\nL X.TXT\nN\nB\nB\n");
    UpdateToEnd();
  });
  ASSERT_TRUE(Exists("INV.KV0"));
  auto vor = [] { RunProgram(RunMenuProgram, "VOR\nJA\nNeu\nB\n"); };
  const test::FileTree start = test::TakeTree(dir_.path());
  test::CrashLoop loop = Loop(vor);
  loop.accepted.push_back(Outcome(start, [] {}));
  test::PutTree(dir_.path(), start);
  Expect("VOR", loop);
}

TEST_F(MenuCrashTest, ReadingExternalFiles) {
  MakePreparedDisk("Lese");
  const std::vector<std::string> documents = {"eins kurz", "zwei " + std::string(600, 'z'), "drei",
                                              "vier " + std::string(300, 'v')};
  const test::CrashLoop loop = ReadingLoop(documents);
  Expect("LESE", loop);
}

// LESE on a pending list grown past the first page of ACCESS.KV0: the
// file's entries reach the file before the header that counts them (the
// header once went first, and a kill between the two left a count ahead of
// the entries: every update then stopped on a damaged ACCESS.KV0).
TEST_F(MenuCrashTest, ReadingOnAPendingListPastItsHeadersPage) {
  MakePreparedDisk("Lang");
  std::string many;
  for (int i = 0; i < 2000; ++i) many += (i ? "%%%%%w" : "w") + std::to_string(i);
  kv::test::WriteFileBytes(Host("V.TXT"), many);
  test::RunInChild([] { RunProgram(RunMenuProgram, "E\nL V.TXT\nN\nB\nB\n"); });
  ASSERT_EQ(db::PendingCount(Access(0)), 2000u);
  kv::test::WriteFileBytes(Host("X.TXT"), "eins%%%%%zwei");
  auto lese = [] { RunProgram(RunMenuProgram, "E\nL X.TXT\nN\nB\nB\n"); };
  const test::FileTree start = test::TakeTree(dir_.path());
  test::CrashLoop loop = Loop(lese);
  loop.accepted.push_back(Outcome(start, [] {}));
  test::FileTree one = start;
  one["A/X.TXT"] = "eins";
  loop.accepted.push_back(Outcome(one, lese));
  test::PutTree(dir_.path(), start);
  // The steps that write ACCESS.KV0.
  const std::vector<std::string> log = test::SessionLog(dir_.path(), lese);
  std::vector<uint32_t> only;
  for (uint32_t n = test::FindChange(log, "write ACCESS.KV0"); n != 0;
       n = test::FindChange(log, "write ACCESS.KV0", n + 1)) {
    only.push_back(n);
  }
  ASSERT_GE(only.size(), 2u);  // the list record, then the header
  const test::CrashLoopResult result = test::RunCrashLoop(loop, &only);
  test::ReportCrashLoop("LESE past the header's page", result);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
}

// LESE of texts that fill TERM.KV0 past its fourth page (bytes 12288 to
// 16383), with many partial power cuts at each step: a page of new texts
// (TERM.KV0, or DOC.KV0's map) once was zeros while the pending entries
// that point at it persisted, and LESE again and ÜBER then reported read
// errors with documents missing.
TEST_F(MenuCrashTest, PowerCutInAReadingWhoseTextsPassTermsFourthPage) {
  MakePreparedDisk("Seiten");
  std::vector<std::string> documents;
  for (int i = 0; i < 3; ++i)
    documents.push_back("lang" + std::to_string(i) + " " + std::string(7000, 'a' + i));
  test::CrashLoop loop = ReadingLoop(documents);
  loop.samples = 4;
  const test::FileTree start = test::TakeTree(dir_.path());
  test::RunInChild(loop.session);
  ASSERT_GT(kv::test::ReadFileBytes(dir_.Path("A/TERM.KV0")).size(), 16384u);
  test::PutTree(dir_.path(), start);
  Expect("LESE past TERM.KV0's fourth page", loop);
}

// SCHREIB, the word processor, the document copy and the menu that resumes.
// A crash may leave the document without its text (the title only) or not
// entered at all.
TEST_F(MenuCrashTest, WritingAndCopyingANewDocument) {
  for (const bool kopie : {false, true}) {
    SCOPED_TRACE(kopie ? "KOPIE" : "SCHREIB");
    MakePreparedDisk("Schreib");
    if (kopie) AddIndexedDocument(5, "Alt\r\n" + std::string(400, 'a'));
    const std::string command = kopie ? "E\nK 5\nBrief\n\n" : "E\nS\nBrief\n\n";
    const std::string text = "Brief\r\n" + std::string(700, 'b') + "\r\n";
    auto entry = [command] { RunProgram(RunMenuProgram, command); };
    auto whole = [command, text] {
      RunProgram(RunMenuProgram, command);
      std::string work = text;
      work.resize((text.size() + 127) / 128 * 128, '\x1a');
      kv::test::WriteFileBytes("A/WORK0.TXT", work);
      RunProgram(RunCopyProgram, "");
      RunProgram(RunMenuProgram, "B\nB\n");
    };
    const test::FileTree start = test::TakeTree(dir_.path());
    test::CrashLoop loop = Loop(whole);
    loop.accepted.push_back(Outcome(start, [] {}));
    loop.accepted.push_back(Outcome(start, entry));
    test::PutTree(dir_.path(), start);
    Expect(kopie ? "KOPIE with the document copy" : "SCHREIB with the document copy", loop);
  }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Files a preparation cut off at its first write leaves: empty. The menu
// starts without an error, counts the disk as not prepared, and VOR makes it
// a database again.
TEST_F(MenuTest, EmptyFilesOfACutOffPreparationAreADiskNotPrepared) {
  kv::test::WriteFileBytes(Host("ACCESS.KV0"), "");
  kv::test::WriteFileBytes(Host("DOC.KV0"), "");
  const std::string out = RunMenu("E\nB\n");
  EXPECT_EQ(out.find("Notieren Sie"), std::string::npos) << out;
  EXPECT_NE(out.find(Message("Aktuelle Datenplatte nicht vorbereitet")), std::string::npos);
  RunMenu("VOR\nJA\nNeu\nB\n");
  EXPECT_TRUE(db::DiskPrepared("A:ACCESS.KV0"));
  EXPECT_EQ(FileBytes("ACCESS.KV0").size(), 512u);
}

// LESE on a disk that fills up: the failing write is reported as a full disk
// before anything relies on it, every document confirmed keeps its text, and
// once room is freed the update takes exactly those in and the rest can be
// read in.
TEST_F(MenuTest, ReadingOnAFullDiskKeepsWhatWasConfirmed) {
  MakePreparedDisk("Voll");
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i)
    texts.push_back("dok" + std::to_string(i) + " " + std::string(600, 'a' + i));
  auto file_of = [&](size_t from, size_t to) {
    std::string file;
    for (size_t i = from; i < to; ++i) file += (i > from ? "%%%%%" : "") + texts[i];
    return file;
  };
  kv::test::WriteFileBytes(Host("X.TXT"), file_of(0, texts.size()));
  const kv::test::FileTree start = kv::test::TakeTree(dir_.path());
  RunMenu("E\nL X.TXT\nN\nB\nB\n");
  const uint32_t writes = StepCount(FileStep::kWrite);
  kv::test::PutTree(dir_.path(), start);

  ClearFaults();
  ArmDiskFull(writes / 2);
  const std::string out = RunMenu("E\nL X.TXT\nN\n\nB\nB\n");
  size_t confirmed = 0;
  for (size_t at = out.find(" verarbeitet"); at != std::string::npos;
       at = out.find(" verarbeitet", at + 1)) {
    ++confirmed;
  }
  ASSERT_GT(confirmed, 0u);
  ASSERT_LT(confirmed, texts.size());
  EXPECT_NE(out.find("   3\r\nDer Datentr\204ger ist voll\r\nNotieren Sie die Fehlermeldung"),
            std::string::npos)
      << out;
  EXPECT_EQ(db::PendingCount(Access(0)), confirmed);

  ClearFaults();  // room again
  auto update = [&] {
    std::string all;
    for (int runs = 0; runs < 4; ++runs) {
      ResetRunState();
      console_ = StringConsole(std::string(20, '\n'));
      SetConsole(&console_);
      RunUpdateProgram();
      all += console_.output();
      if (kv::test::ReadFileBytes(dir_.Path("KV1.BAT")) == "KVMENY\r\nKV0\r\n") break;
    }
    return all;
  };
  std::string updated = update();
  EXPECT_EQ(updated.find("Notieren Sie"), std::string::npos) << updated;
  EXPECT_EQ(db::SearchableCount(Block("DOC.KV0", 1)), confirmed);
  const std::string doc = FileBytes("DOC.KV0");
  for (size_t i = 0; i < confirmed; ++i) {
    EXPECT_NE(doc.find(std::string(247 - 5, 'a' + i)), std::string::npos) << i;
  }
  kv::test::WriteFileBytes(Host("X.TXT"), file_of(confirmed, texts.size()));
  const std::string rest = RunMenu("E\nL X.TXT\nN\nB\nB\n");
  EXPECT_EQ(rest.find("Notieren Sie"), std::string::npos);
  updated = update();
  EXPECT_EQ(updated.find("Notieren Sie"), std::string::npos) << updated;
  EXPECT_EQ(db::SearchableCount(Block("DOC.KV0", 1)), texts.size());
}

}  // namespace
}  // namespace kv::test
