// kvadapt's file steps: the reports of failed steps on KVSYS.COM and
// KVTERM.DAT, and what it takes from a KVTERM.DAT that is long or damaged.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "tests/support/held_folder.h"
#include "tests/termadapt/adapt_fixture.h"

namespace kv::test {
namespace {

struct FaultCase {
  FileStep step;
  uint32_t nth;
  Result code;
  std::string report;
};

// With one terminal the run is: open, read, close A:KVSYS.COM; open, read
// twice (the terminal, the end mark), close KVTERM.DAT; create, write, close
// A:KVSYS.NEW and rename it to A:KVSYS.COM.
TEST_F(AdaptTest, EveryFailedFileStepIsReportedAndLeavesTheConfigurationAlone) {
  const std::vector<FaultCase> cases = {
      {FileStep::kOpen, 1, 255, "\aError when opening file A:KVSYS.COM. IORESULT = 255\r\n"},
      {FileStep::kRead, 1, 2, "\aError when reading file A:KVSYS.COM. IORESULT = 2\r\n"},
      {FileStep::kRead, 1, 1, "\aError when reading file A:KVSYS.COM. IORESULT = 1\r\n"},
      {FileStep::kClose, 1, 255, "\aError when closing file A:KVSYS.COM. IORESULT = 255\r\n"},
      {FileStep::kOpen, 2, 255, "Error when opening file KVTERM.DAT. IORESULT = 255\r\n"},
      {FileStep::kRead, 2, 2, "Error when reading file KVTERM.DAT. IORESULT = 2\r\n"},
      {FileStep::kRead, 3, 1, "Error when reading file KVTERM.DAT. IORESULT = 1\r\n"},
      {FileStep::kClose, 2, 255, "Error when closing file KVTERM.DAT. IORESULT = 255\r\n"},
      {FileStep::kCreate, 1, 255, "\aError when reopening file A:KVSYS.COM. IORESULT = 255\r\n"},
      {FileStep::kWrite, 1, 3, "\aError when writing file A:KVSYS.COM. IORESULT = 3\r\n"},
      {FileStep::kClose, 3, 255, "\aError when reclosing file A:KVSYS.COM. IORESULT = 255\r\n"},
      {FileStep::kRename, 1, 255, "\aError when reclosing file A:KVSYS.COM. IORESULT = 255\r\n"},
  };
  WriteTerminals({NumberedTerminal(3)});
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.report);
    ClearFaults();
    ArmFault(c.step, c.nth, c.code);
    EXPECT_EQ(Run("a\n"), kDriveQuestion + Echo("a") + c.report);
    EXPECT_EQ(rc_, 1);
    EXPECT_EQ(ConfigFile(), original_);
    EXPECT_FALSE(FileExistsOnHost(dir_.Path("A/KVSYS.NEW")));
  }
  ClearFaults();
  EXPECT_EQ(Run("a\n"), kDriveQuestion + Echo("a"));
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(3)));
}

// The copy on drive A is in use by another session (here another process
// holds the lock of its folder): kvadapt says so after the drive question
// and leaves its configuration alone.
TEST_F(AdaptTest, ACopyInUseIsNotAdapted) {
  WriteTerminals({NumberedTerminal(3)});
  std::string out;
  {
    const HeldFolder other(dir_.Path("A"));
    ASSERT_TRUE(other.held());
    out = Run("a\n1\nY\n");
  }
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir_.Path("A").c_str(), real), nullptr);
  EXPECT_EQ(out, kDriveQuestion + Echo("a") +
                     "Das System wird schon benutzt: Datenplatte A: " + std::string(real) + "\r\n");
  EXPECT_EQ(rc_, 3);
  EXPECT_EQ(ConfigFile(), original_);
}

TEST_F(AdaptTest, MissingFilesAndAnEmptyConfigurationAreReported) {
  // No KVTERM.DAT.
  EXPECT_EQ(Run("a\n"),
            kDriveQuestion + Echo("a") + "Error when opening file KVTERM.DAT. IORESULT = 255\r\n");
  EXPECT_EQ(ConfigFile(), original_);

  // An empty KVSYS.COM is not a configuration: nothing is written over it.
  WriteTerminals({NumberedTerminal(3)});
  WriteFileBytes(dir_.Path("A/KVSYS.COM"), "");
  EXPECT_EQ(Run("a\n"),
            kDriveQuestion + Echo("a") + "\aError when reading file A:KVSYS.COM. IORESULT = 1\r\n");
  EXPECT_EQ(ConfigFile(), "");
}

TEST_F(AdaptTest, AtMost128TerminalsAreTaken) {
  std::vector<term::TerminalEntry> list;
  for (int n = 1; n <= 130; ++n) list.push_back(NumberedTerminal(n));
  WriteTerminals(list, /*end_mark=*/false);
  std::string out = Run("a\n129\n128\ny\n");
  EXPECT_NE(out.find(Echo("129") + kBadValue), std::string::npos);
  EXPECT_NE(out.find(Selected(128)), std::string::npos);
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(128)));
}

TEST_F(AdaptTest, DamagedSequenceSlotsAreCopiedWithTheirEndMark) {
  term::Record r = term::EncodeTerminal(NumberedTerminal(1));
  for (size_t i = 0; i < term::kSlotSize; ++i) r[term::kClearScreenAt + i] = 'A';  // no end mark
  r[term::kEraseLineAt + 0] = 'x';
  r[term::kEraseLineAt + 1] = 0xFF;
  r[term::kEraseLineAt + 2] = 'y';  // after the end mark
  term::Record end = term::EndMarkRecord();
  std::string file(r.begin(), r.end());
  file.append(end.begin(), end.end());
  WriteFileBytes(dir_.Path("KVTERM.DAT"), file);

  Run("a\n");
  term::TerminalEntry t = NumberedTerminal(1);
  t.clear_screen.assign(15, 'A');
  t.erase_line = {'x'};
  EXPECT_EQ(ConfigFile(), Adapted(t));
}

}  // namespace
}  // namespace kv::test
