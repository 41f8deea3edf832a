// Every file step of an update run failing in turn, one fault at a time, on a
// small database whose run grows, shrinks, removes and adds texts and then
// either starts the pending list afresh or leaves entries waiting: the
// report, the progress marker of the stage the step belongs to, the index
// untouched before phase 4, ACCESS.KV0 always whole, and reruns that end with
// the very files of a run without the fault (DOC.KV0 to the byte: texts,
// free-record map and directory, database header).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/phase1.h"
#include "update/phase2.h"
#include "update/phase3.h"
#include "update/phase4.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

constexpr size_t kKinds = static_cast<size_t>(FileStep::kCount_);
using Counts = std::array<uint32_t, kKinds>;

Counts CountSteps() {
  Counts c{};
  for (size_t k = 0; k < kKinds; ++k) c[k] = StepCount(static_cast<FileStep>(k));
  return c;
}

// The parts of a run, in order; each step of the run belongs to one.
enum Stage { kConfiguration, kStart, kPhase1, kPhase2, kPhase3, kPhase4, kEnd, kStages };
constexpr const char* kStageNames[] = {"configuration", "start",   "phase 1", "phase 2",
                                       "phase 3",       "phase 4", "end"};

// A text of about `blocks` text blocks: a title and `word` over and over
// (few words, so that the run's word files stay short).
std::string TextOf(const std::string& word, int blocks) {
  std::string t = "Titel " + word + "\r\n";
  while (t.size() < static_cast<size_t>(blocks) * db::kTextCapacity - 40) t += word + " ";
  return t;
}

// The records of the DOC.KV0 chain of `document`.
std::vector<uint16_t> ChainRecords(uint16_t document) {
  std::vector<uint16_t> out;
  for (uint16_t r = document; r != 0 && out.size() < 20;) {
    out.push_back(r);
    r = DecodeLE16(test::ReadDocRecord(r), db::kNextAt);
  }
  return out;
}

size_t Occurrences(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The message that opens the report of a failed step of `kind`.
std::string_view ReportOf(FileStep kind) {
  switch (kind) {
    case FileStep::kRead:
    case FileStep::kWrite:
      return msg::kReadWriteError;
    case FileStep::kClose:
      return msg::kCloseError;
    default:
      return msg::kOpenError;
  }
}

// The files a finished update leaves as its result. (DUMMY1.KV0 is never
// read, and a further run with nothing to do deletes it.)
constexpr const char* kResultFiles[] = {"INV.KV0", "DOC.KV0", "ACCESS.KV0", "TERM.KV0"};

class RunFaultTest : public test::ProgramDirTest {
 protected:
  using Snapshot = std::map<std::string, std::string>;

  void SetUp() override {
    SetConsole(&console_);
    test::PrepareDataDisk();
  }
  void TearDown() override { SetConsole(nullptr); }

  void Run() {
    ResetRunState();
    console_ = StringConsole(std::string(20, '\n'));
    RunUpdateProgram();
  }
  int RunToEnd() {
    for (int runs = 1; runs <= 6; ++runs) {
      ClearFaults();
      Run();
      if (Bytes("KV1.BAT") == "KVMENY\r\nKV0\r\n" && Marker() == 4) return runs;
    }
    return -1;
  }
  std::string Bytes(const std::string& name) { return test::ReadFileBytes(dir_.Path(name)); }
  std::string Data(const std::string& name) { return Bytes("A/" + name); }
  uint8_t Marker() { return db::ProgressMarker(test::ReadDocRecord(1)); }
  Snapshot Take() {
    Snapshot s;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("A"))) {
      s[e.path().filename().string()] = test::ReadFileBytes(e.path().string());
    }
    s["KV1.BAT"] = Bytes("KV1.BAT");
    return s;
  }
  void Restore(const Snapshot& s) {
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path("A"))) {
      std::filesystem::remove(e.path());
    }
    for (const auto& [name, bytes] : s) {
      test::WriteFileBytes(dir_.Path(name == "KV1.BAT" ? name : "A/" + name), bytes);
    }
  }

  // The run without a fault, stage by stage (as RunUpdateProgram does it):
  // the step counts at the end of each stage.
  std::array<Counts, kStages> CleanRunByStage() {
    std::array<Counts, kStages> ends{};
    ResetRunState();
    ClearFaults();
    console_ = StringConsole(std::string(20, '\n'));
    LoadConfiguration();
    ends[kConfiguration] = CountSteps();
    ResetRunState();
    ClearFaults();
    UpdateRun run;
    EXPECT_TRUE(StartRun(run));
    ends[kStart] = CountSteps();
    bool (*const phases[])(UpdateRun&) = {RunPhase1, RunPhase2, RunPhase3, RunPhase4};
    for (int p = 0; p < 4; ++p) {
      EXPECT_TRUE(phases[p](run)) << "phase " << p + 1;
      run.phases_completed = p + 1;
      ends[kPhase1 + p] = CountSteps();
    }
    EndRun(run);
    ends[kEnd] = CountSteps();
    return ends;
  }

  StringConsole console_;
};

// The parameter: entries wait after the run (it works off the last 128),
// or none (the pending list starts afresh).
class RunFaultTableTest : public RunFaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunFaultTableTest, EveryFailingStepIsReportedAndRerunsEndAsWithoutIt) {
  const bool entries_wait = GetParam();
  test::WriteSystemFile("A:STOPWORD.TXT", "der die das");
  test::WriteSystemFile("A:SYNONYM.TXT", "auto = wagen, kfz;");
  const uint16_t grows = test::AddDocument(TextOf("wachsen", 1));       // 5
  const uint16_t shrinks = test::AddDocument(TextOf("schrumpfen", 3));  // 6, 9, 10
  const uint16_t goes = test::AddDocument(TextOf("weg", 2));            // 7, 8
  ASSERT_EQ(RunToEnd(), 1);
  // The run under test, newest entry first: the shrinking text frees two
  // records (the first becomes the map block), the deletion two more, and
  // the growing text takes the three free ones and one past the end of
  // DOC.KV0; two new documents. When entries are to wait, a new document and
  // entries without a text come first: the run takes the last 128, and the
  // next run the three before them.
  uint16_t waits = 0;
  if (entries_wait) {
    waits = test::AddDocument("Titel wartet\r\n");
    for (int i = 0; i < 125; ++i) test::AddPendingEntry(waits, 0, db::kStatusDroppedNew);
  }
  test::AddDocument("Titel neu auto\r\n");
  test::AddDocument("Titel zwei\r\n");
  test::ChangeDocument(grows, TextOf("mehr", 5));
  test::DeleteDocument(goes);
  test::ChangeDocument(shrinks, "Titel kurz\r\n");
  const Snapshot start = Take();

  const std::array<Counts, kStages> ends = CleanRunByStage();
  Restore(start);
  ClearFaults();
  Run();
  ASSERT_EQ(CountSteps(), ends[kEnd]);
  ASSERT_EQ(Marker(), 4);
  ASSERT_EQ(db::PendingCount(test::ReadAccessHeader()), entries_wait ? 3 : 0);
  EXPECT_EQ(test::ReadDocRecord(9)[db::kTypeAt], db::kTypeMap);
  const uint16_t past_end = entries_wait ? 14 : 13;
  EXPECT_EQ(ChainRecords(grows), (std::vector<uint16_t>{5, 7, 8, 10, past_end}));
  EXPECT_EQ(ChainRecords(shrinks), std::vector<uint16_t>{6});
  const std::string first_run_access = Data("ACCESS.KV0");
  const std::string first_run_index = Data("INV.KV0");
  ASSERT_EQ(RunToEnd(), 1);
  if (entries_wait) {
    EXPECT_EQ(ChainRecords(waits), std::vector<uint16_t>{11});
  }
  std::map<std::string, std::string> want;
  for (const char* name : kResultFiles) want[name] = Data(name);
  const std::string after_phase1_access = [&] {
    Restore(start);
    ResetRunState();
    ClearFaults();
    UpdateRun run;
    StartRun(run);
    RunPhase1(run);
    run.disk.access().Close();
    return Data("ACCESS.KV0");
  }();

  // The kinds of step that failed while the new ACCESS.KV0 was written.
  std::set<FileStep> fresh_start_faults;
  for (size_t k = 0; k < kKinds; ++k) {
    const FileStep kind = static_cast<FileStep>(k);
    for (uint32_t nth = 1; nth <= ends[kEnd][k]; ++nth) {
      int stage = kConfiguration;
      while (ends[stage][k] < nth) ++stage;
      const std::string where = "kind " + std::to_string(k) + " step " + std::to_string(nth) +
                                " (" + kStageNames[stage] + ")";
      Restore(start);
      ClearFaults();
      ArmFault(kind, nth,
               kind == FileStep::kRead || kind == FileStep::kWrite ? kWriteFailed : kFailed);
      Run();
      const std::string out = console_.output();
      EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/NEWACC.KV0"))) << where;
      const std::string access = Data("ACCESS.KV0");
      // (A run that stops after taking its entries off may leave the count
      // to commit for the next start.)
      std::string committed = access;
      if (committed.size() >= 8) committed[6] = committed[7] = '\0';
      EXPECT_TRUE(access == start.at("ACCESS.KV0") || access == after_phase1_access ||
                  access == first_run_access || committed == first_run_access)
          << where << ": ACCESS.KV0 of " << access.size() << " bytes";

      // Deletions are not checked (a missing file is no error), nor is the
      // closing of the configuration file, nor phase 1's rename of the
      // previous index to the new index's name (it is deleted instead): the
      // run goes on as without the fault.
      if (kind == FileStep::kDelete || (stage == kConfiguration && kind == FileStep::kClose) ||
          (stage == kPhase1 && kind == FileStep::kRename)) {
        EXPECT_FALSE(ErrorFlag()) << where;
        EXPECT_EQ(Marker(), 4) << where;
        EXPECT_EQ(access, first_run_access) << where;
      } else {
        EXPECT_TRUE(ErrorFlag()) << where;
        // Before phase 4 the index is untouched; in phase 4 it is the old or
        // the new one.
        const std::string index = Data("INV.KV0");
        EXPECT_TRUE(index == start.at("INV.KV0") || (stage >= kPhase4 && index == first_run_index))
            << where;
      }
      if (ErrorFlag() && stage == kConfiguration) {
        // Without a configuration nothing else happens, and the chain stops.
        EXPECT_EQ(out, "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n") << where;
        EXPECT_EQ(Bytes("KV1.BAT"), "") << where;
        EXPECT_TRUE(Data("DOC.KV0") == start.at("DOC.KV0")) << where;
      } else if (ErrorFlag()) {
        // One report, opened by the message of the step's kind; a failed
        // creation of the new index also reports its first record.
        const size_t reports = Occurrences(out, "\r\nNotieren Sie die Fehlermeldung\r\n");
        EXPECT_TRUE(reports == 1 || (kind == FileStep::kCreate && reports == 2))
            << where << ": " << reports << " reports\n"
            << out;
        // (Progress dashes may stand before it on its line.)
        const size_t pause = out.find("\r\nNotieren Sie die Fehlermeldung\r\n");
        const size_t line = out.rfind("\n", pause - 1) + 1;
        EXPECT_NE(out.substr(line, pause - line).find(ReportOf(kind)), std::string::npos)
            << where << "\n"
            << out;
        // The marker: 0 after a failure before phase 4 (index and texts
        // untouched, the search goes on), 3 after one in phase 4. The end of
        // the run writes it: a failure before that write leaves the 1 of
        // phase 1.
        int marker = stage <= kPhase3 ? 0 : stage - kPhase1;
        if (stage == kEnd) {
          const bool before_marker = kind == FileStep::kOpen || kind == FileStep::kRead ||
                                     (kind == FileStep::kWrite && nth == ends[kPhase4][k] + 1);
          marker = before_marker ? 1 : 4;
        }
        EXPECT_EQ(Marker(), marker) << where;
        if (out.find("A:NEWACC.KV0") != std::string::npos) fresh_start_faults.insert(kind);
      }
      if (HasFailure()) return;

      // A failure after the pending list has started afresh leaves TERM.KV0
      // not emptied, or emptied in part: bytes that no entry refers to any
      // more, and that a rerun has nothing to do with.
      const bool emptying = !entries_wait && stage == kPhase4 && access == first_run_access;
      EXPECT_GE(RunToEnd(), 1) << where;
      for (const char* name : kResultFiles) {
        if (emptying && std::string_view(name) == "TERM.KV0") continue;
        EXPECT_TRUE(Data(name) == want[name]) << where << ": " << name << " differs";
      }
      if (HasFailure()) return;
    }
  }
  if (!entries_wait) {
    EXPECT_EQ(fresh_start_faults, (std::set<FileStep>{FileStep::kCreate, FileStep::kWrite,
                                                      FileStep::kClose, FileStep::kRename}));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunFaultTableTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("EntriesWaitAfterwards")
                                             : std::string("NothingWaitsAfterwards");
                         });

}  // namespace
}  // namespace kv::test
