// PLATTE, VOR and WAHL.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/error_flag.h"
#include "menu/help_texts.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/held_folder.h"

namespace kv::test {
namespace {

// The dashes cover the visible heading only: "Belmora" (7) plus 15 blanks is 22, and the leading #
// is not counted. "  Statistik" has 11 characters, so its line has 33 dashes.
std::string Banner(std::string_view subtitle) {
  return "#Belmora" + std::string(15, ' ') + std::string(subtitle) + "\r\n" +
         std::string(22 + subtitle.size(), '-') + "\r\n\r\n";
}
// Expected screen text is in code page 437, written as octal escapes: \201 is ü, \204 ä, \224 ö,
// \231 Ö. An octal escape ends after three digits, so the letters that follow cannot run into it.
const std::string kReturnToMenu = "RETURN f\201r die R\201ckkehr in den Hauptverteiler eingeben";
// 1280 zero bytes, the whole content of TERM.KV0 and DUMMY1.KV0 right after a preparation.
const std::string kFiveZeroRecords(5 * 256, '\0');

class DiskCommandsTest : public MenuTest {};

// ---- PLATTE ----------------------------------------------------------------------------

TEST_F(DiskCommandsTest, StatisticsOfAFreshDisk) {
  MakePreparedDisk("Briefe 1987");
  // The empty line answers the wait for RETURN after the statistics, then B leaves the menu.
  // Without it, B would be taken by that wait.
  const std::string out = RunMenu("p\n\nB\n");
  // The name is shown in its full field of 30: "Briefe 1987" has 11 characters, so 19 blanks
  // follow. The size adds the records of TERM.KV0 and DOC.KV0, numbered 0 to 4 in each: (5 + 5) *
  // 256 = 2560.
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("p") + Clr(20) + Banner("  Statistik") +
                     "Aktuelle Datenbank-Platte...............A\r\n"
                     "Name der Datenbank......................Briefe 1987" +
                     std::string(19, ' ') +
                     "\r\n"
                     "Anzahl der suchbaren Dokumente..........0\r\n"
                     "Datenbank-Gr\224sse........................2560 Zeichen\r\n"
                     "Anzahl der zu \201berarbeitenden Dokumente.0\r\n"
                     "\r\n" +
                     kReturnToMenu + Echo("") + MenuScreen() + Prompt() + Echo("B") + Clr(20) +
                     "#<X>");
}

// With no DOC.KV0 on the disk the lines for the name and the searchable documents are left out,
// while size and pending count still come from the ACCESS header. The size is (301 + 40001) * 256
// = 10317312. A last record of 40000 is above 32767, so a signed 16-bit reading of it would show
// here.
TEST_F(DiskCommandsTest, StatisticsWithAccessFileOnlyAndLargeCounts) {
  db::AccessRecord a = db::PreparedAccessHeader();
  db::SetTermLast(a, 300);
  db::SetDocLast(a, 40000);
  db::SetPendingCount(a, 7);
  PutAccess(0, a);
  const std::string out = RunMenu("P\n\nB\n");
  EXPECT_NE(out.find(Banner("  Statistik") +
                     "Aktuelle Datenbank-Platte...............A\r\n"
                     "Datenbank-Gr\224sse........................10317312 Zeichen\r\n"
                     "Anzahl der zu \201berarbeitenden Dokumente.7\r\n\r\n" +
                     kReturnToMenu),
            std::string::npos);
}

TEST_F(DiskCommandsTest, StatisticsStopAtAReadError) {
  MakePreparedDisk();
  ArmFault(FileStep::kRead, 3, kReadFailed);  // KVSYS.COM, ACCESS.KV0 at start, DOC.KV0
  // No B is given: the empty line answers the error report and the program ends by itself.
  const std::string out = RunMenu("P\n\n");
  EXPECT_TRUE(out.ends_with(Banner("  Statistik") +
                            "Aktuelle Datenbank-Platte...............A\r\n"
                            "Schreib/Lesefehler auf Datei: A:DOC.KV0   2\r\n"
                            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" +
                            Echo("") + "<X>"));
  // After an error the batch file must be empty, so that no further program is started from it.
  EXPECT_EQ(Batch(), "");
}

// ---- VOR --------------------------------------------------------------------------------

std::string PreparationDialog(std::string_view title) {
  // The prompt text is 27 characters long, so Cur(18, 27) puts the cursor back on the first of the
  // 30 underscores, and the typed title is echoed over them.
  return Banner("  VORbereitung der Platte") +
         Help({"Als Titel wird eine kurze Beschreibung des Inhalts eingegeben", "", "", ""}) +
         Clr(18) + "Titel der Platte eingeben: " + std::string(30, '_') + Cur(18, 27) + Echo(title);
}

// Builds the five 256-byte records (0 to 4) of a freshly prepared DOC.KV0, 1280 bytes in all.
// Records 2 and 3 are zeros; 0 and 4 are blanks behind a zeroed start.
std::string ExpectedDocFile(std::string_view title) {
  std::string rec0(256, ' ');
  // The explicit length 9 is needed: the literal begins with a zero byte, and without the length
  // the string would be empty. Byte 2 stays a blank.
  rec0.replace(0, 9, std::string("\0\0 \0\0\0\0\0\0", 9));
  std::string rec1(256, '\0');
  // The title field takes exactly 30 bytes, at 18 to 47 of record 1: longer titles are cut,
  // shorter ones filled with blanks, not zeros.
  std::string padded = std::string(title).substr(0, 30);
  padded.resize(30, ' ');
  rec1.replace(18, 30, padded);
  std::string rec4(256, ' ');
  rec4.replace(0, 105, std::string(105, '\0'));
  rec4[2] = 'M';
  return rec0 + rec1 + std::string(512, '\0') + rec4;
}

TEST_F(DiskCommandsTest, PreparationOfAnEmptyDisk) {
  // An index left from an older database must not outlive the preparation, since it would not
  // match the new files.
  kv::test::WriteFileBytes(Host("INV.KV0"), "old index");
  // No JA is needed here: without a database on the disk VOR goes straight to the title.
  const std::string out = RunMenu("VOR\nMeine Briefe\nB\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("VOR") + Clr(20) +
                     PreparationDialog("Meine Briefe") + MenuScreen() + Prompt() + Echo("B") +
                     Clr(20) + "#<X>");
  EXPECT_EQ(FileBytes("DOC.KV0"), ExpectedDocFile("Meine Briefe"));
  // The header holds the number of the last record in use, low byte first: bytes 2 and 3 for
  // TERM.KV0, 4 and 5 for DOC.KV0. The value 4 means five records, 0 to 4.
  std::string access(512, '\0');
  access[2] = 4;
  access[4] = 4;
  EXPECT_EQ(FileBytes("ACCESS.KV0"), access);
  EXPECT_EQ(FileBytes("TERM.KV0"), kFiveZeroRecords);
  EXPECT_EQ(FileBytes("DUMMY1.KV0"), kFiveZeroRecords);
  EXPECT_FALSE(Exists("INV.KV0"));
}

TEST_F(DiskCommandsTest, PreparationTitleIsCutOrBlank) {
  RunMenu("V\n" + std::string("Ein sehr langer Titel, der nicht passt") + "\nB\n");
  EXPECT_EQ(FileBytes("DOC.KV0"), ExpectedDocFile("Ein sehr langer Titel, der nic"));
  // The first run left a database, so this one has to confirm with J before the title. The empty
  // title gives 30 blanks.
  RunMenu("V\nJ\n\nB\n");
  EXPECT_EQ(FileBytes("DOC.KV0"), ExpectedDocFile(""));
}

TEST_F(DiskCommandsTest, PreparationOverAnExistingDatabaseNeedsJa) {
  MakePreparedDisk("Alt");
  // The added document makes the database differ from a fresh one, so a preparation carried out by
  // mistake would show in the byte comparison.
  AddIndexedDocument(5, "Titel\r\nText\r\n\x1a");
  const std::string doc_before = FileBytes("DOC.KV0");
  const std::string access_before = FileBytes("ACCESS.KV0");
  // JAWOHL shows that a leading J is not enough; the empty answer counts as a no as well.
  for (const char* answer : {"N", "nein", "", "JAWOHL", "X"}) {
    // The second, empty line answers the wait for RETURN after the refusal; the title is never
    // asked for.
    const std::string out = RunMenu("VOR\n" + std::string(answer) + "\n\nB\n");
    EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("VOR") + Clr(20) +
                       Banner("  VORbereitung der Platte") + Clr(14) +
                       "Diese Platte enth\204lt schon eine Datenbank.\r\n"
                       "Wollen Sie sie wirklich zerst\224ren?\r\n" +
                       Prompt() + Echo(answer) + Clr(20) +
                       "Vorbereitung wurde nicht durchgef\201hrt\r\n" + kReturnToMenu + Echo("") +
                       MenuScreen() + Prompt() + Echo("B") + Clr(20) + "#<X>")
        << answer;
    EXPECT_EQ(FileBytes("DOC.KV0"), doc_before);
    EXPECT_EQ(FileBytes("ACCESS.KV0"), access_before);
  }
  // A lower-case j confirms too. The last record is then 4 again, as on any freshly prepared disk.
  RunMenu("VOR\nj\nNeu\nB\n");
  EXPECT_EQ(FileBytes("DOC.KV0"), ExpectedDocFile("Neu"));
  EXPECT_EQ(db::DocLast(Access(0)), 4);
}

// A failing creation stops the preparation before the next file.
TEST_F(DiskCommandsTest, PreparationStopsAtAFailedCreate) {
  // The creations run DOC.KV0, TERM.KV0, DUMMY1.KV0, ACCESS.KV0, and nth picks the one that fails.
  // The flags tell which files exist afterwards: with nth = 3, TERM.KV0 is there but DUMMY1.KV0
  // and ACCESS.KV0 are not.
  struct Case {
    uint32_t nth;
    const char* report;
    bool access, term, dummy;
  } cases[] = {
      {1, "Fehler beim \231ffnen der Datei: A:DOC.KV0 255\r\n", false, false, false},
      {2, "Fehler beim \231ffnen der Datei: A:TERM.KV0 255\r\n", false, false, false},
      {3, "Fehler beim \231ffnen der Datei: A:DUMMY1.KV0 255\r\n", false, true, false},
      {4, "Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n", false, true, true},
  };
  for (const Case& c : cases) {
    // Files of the previous case would make VOR ask its question, which the input does not answer,
    // and would falsify the checks for existence.
    for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0"}) {
      std::remove(Host(f).c_str());
    }
    ClearFaults();
    ArmFault(FileStep::kCreate, c.nth, kFailed);
    const std::string out = RunMenu("VOR\nT\n\n");
    EXPECT_TRUE(out.ends_with(PreparationDialog("T") + c.report +
                              "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" +
                              Echo("") + "<X>"))
        << c.nth;
    EXPECT_TRUE(ErrorFlag());
    EXPECT_EQ(Batch(), "");
    EXPECT_EQ(Exists("ACCESS.KV0"), c.access) << c.nth;
    EXPECT_EQ(Exists("TERM.KV0"), c.term) << c.nth;
    EXPECT_EQ(Exists("DUMMY1.KV0"), c.dummy) << c.nth;
  }
}

// Every write and close of a preparation, failed in turn: one report, the
// error flag, no menu afterwards, and an empty KV0.BAT. The files follow the
// order of the steps (ACCESS.KV0, which makes the disk prepared, last): those
// before the failing file are complete, the failing one exists (but for
// ACCESS.KV0, which is not there then), the later ones are not created, and
// the old index is deleted only when the failure
// comes after the text files are made.
TEST_F(DiskCommandsTest, PreparationReportsEveryFailedWriteAndClose) {
  const char* const files[] = {"DOC.KV0", "TERM.KV0", "DUMMY1.KV0", "ACCESS.KV0"};
  constexpr size_t kAccess = 3;
  // Puts back the starting state before each run: no database, so that VOR does not ask, and an
  // old index whose deletion can be observed.
  auto empty_disk = [&] {
    for (const char* f : files) std::remove(Host(f).c_str());
    kv::test::WriteFileBytes(Host("INV.KV0"), "old index");
  };
  // A run without a fault supplies the reference content of each file, in the order of `files`.
  empty_disk();
  RunMenu("VOR\nT\nB\n");
  std::vector<std::string> complete;
  for (const char* f : files) complete.push_back(FileBytes(f));

  struct Step {
    FileStep step;
    // The file of each failing step, by index into `files`, in their order.
    std::vector<size_t> order;
  } steps[] = {
      // DOC.KV0: records 0 to 4 zero, then 0, 1, 4; TERM.KV0 and DUMMY1.KV0
      // records 0 to 4; ACCESS.KV0 record 0.
      {FileStep::kWrite, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}},
      // The three text files, then ACCESS.KV0 after its record.
      {FileStep::kClose, {0, 1, 2, 3}},
  };
  for (const Step& st : steps) {
    ClearFaults();
    empty_disk();
    RunMenu("VOR\nT\nB\n");
    // The count covers the whole session, so it also includes writes and closes outside the
    // preparation; the loop below sorts those out.
    const uint32_t count = StepCount(st.step);
    std::vector<size_t> failed_files;
    for (uint32_t n = 1; n <= count; ++n) {
      empty_disk();
      ClearFaults();
      ArmFault(st.step, n, st.step == FileStep::kWrite ? kWriteFailed : kFailed);
      // The empty line answers the error report. B is there for the runs in which the menu goes
      // on, because the fault did not stop the preparation.
      const std::string out = RunMenu("VOR\nT\n\nB\n");
      // Steps of the configuration and of the batch file are not the preparation's.
      if (!ErrorFlag() || out.find("KV0.BAT") != std::string::npos ||
          out.find("KVSYS.COM") != std::string::npos) {
        // Skipping cannot hide an unreported failure of the preparation: its file would then be
        // missing from failed_files, and the comparison with st.order at the end would fail.
        continue;
      }
      const size_t dialog = out.find(PreparationDialog("T"));
      ASSERT_NE(dialog, std::string::npos) << n;
      // Only the text behind the dialog is searched, because the dialog's own banner already
      // contains "Belmora".
      const std::string after = out.substr(dialog + PreparationDialog("T").size());
      EXPECT_NE(after.find("Notieren Sie die Fehlermeldung"), std::string::npos) << n;
      EXPECT_EQ(after.find("Belmora"), std::string::npos) << n;  // no menu screen again
      EXPECT_EQ(Batch(), "") << n;

      // The failing file is the one named in the report. If none of the four is named, the index
      // ends at 4 and the assertion below stops the test.
      size_t failing = 0;
      while (failing < 4 &&
             after.find(std::string("A:") + files[failing] + " ") == std::string::npos) {
        ++failing;
      }
      ASSERT_LT(failing, 4u) << n << ::testing::PrintToString(after);
      failed_files.push_back(failing);
      // The closes of the three text files come after all three were made.
      const bool in_text_closes = st.step == FileStep::kClose && failing != kAccess;
      // Example: a failed write to TERM.KV0 leaves DOC.KV0 complete and DUMMY1.KV0 not created. A
      // failed close of DOC.KV0 leaves TERM.KV0 and DUMMY1.KV0 complete as well, and only
      // ACCESS.KV0 is absent.
      for (size_t f = 0; f < 4; ++f) {
        if (f == failing) {
          // ACCESS.KV0 is written under NEWACC.KV0 and takes its name whole.
          EXPECT_EQ(Exists(files[f]), f != kAccess) << n << " " << files[f];
          EXPECT_FALSE(Exists("NEWACC.KV0")) << n;
        } else if (f < failing || (in_text_closes && f != kAccess)) {
          EXPECT_EQ(FileBytes(files[f]), complete[f]) << n << " " << files[f];
        } else {
          EXPECT_FALSE(Exists(files[f])) << n << " " << files[f];
        }
      }
      // The old index survives a failed write to a text file, but is gone once the closes of the
      // text files have been reached, even if one of them fails.
      EXPECT_EQ(Exists("INV.KV0"), !in_text_closes && failing != kAccess) << n;
    }
    // Checks number and order of the failures at once: 19 writes (8 for DOC.KV0, 5 each for
    // TERM.KV0 and DUMMY1.KV0, 1 for ACCESS.KV0) and 4 closes.
    EXPECT_EQ(failed_files, st.order);
  }
}

// ---- WAHL -------------------------------------------------------------------------------

TEST_F(DiskCommandsTest, SelectionRefusals) {
  // BC, 1 and q are rejected as values. B is a valid letter, but this fixture's configuration does
  // not mark it as a document disk, hence the other message.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"W BC", "Unbekannter Wert"},
      {"W 1", "Unbekannter Wert"},
      {"wahl q", "Unbekannter Wert"},
      {"W B", "Diese Platte ist nicht als Dokumentplatte angegeben."},
  };
  const std::string config_before = kv::test::ReadFileBytes(dir_.Path("KVSYS.COM"));
  for (const Case& c : cases) {
    // After a refusal only the prompt comes back, still for drive A; the menu screen is not drawn
    // again.
    const std::string out = RunMenu(std::string(c.typed) + "\nB\n");
    EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo(c.typed) + Clr(20) + Message(c.message) +
                       Prompt() + Echo("B") + Clr(20) + "#<X>")
        << c.typed;
  }
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("KVSYS.COM")), config_before);
}

// Adds drive B to the marked data disks, so that W B gets past the refusal tested above.
class SelectionTest : public MenuTest {
 protected:
  // Static because it supplies the argument of the base constructor, before the object itself
  // exists. The flags take one byte per drive, with A at offset 0 and B at 1.
  static Configuration WithDiskB() {
    Configuration c = MarkedConfiguration();
    c.image[kDataDiskFlagsAt + 1] = 1;
    return c;
  }
  SelectionTest() : MenuTest(WithDiskB()) {}
};

TEST_F(SelectionTest, SelectionRewritesTheConfigurationAndSurvivesARestart) {
  std::string config = kv::test::ReadFileBytes(dir_.Path("KVSYS.COM"));
  config += "tail";  // bytes behind the record stay
  kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), config);
  const std::string out = RunMenu("W b\nB\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("W b") + Clr(20) + Prompt('B') + Echo("B") +
                     Clr(20) + "#<X>");
  // Exactly one byte of the file may differ: the letter of the default disk, stored in upper case
  // although b was typed.
  config[kDefaultDiskAt] = 'B';
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("KVSYS.COM")), config);

  // A new session without any WAHL shows that the choice is read back from KVSYS.COM.
  const std::string again = RunMenu("B\n");
  EXPECT_EQ(again, "<I>" + MenuScreen() + Prompt('B') + Echo("B") + Clr(20) + "#<X>");
}

TEST_F(SelectionTest, SelectionWithAFailedWriteKeepsTheDisk) {
  // The first write of this session is the one to KVSYS.COM.
  ArmFault(FileStep::kWrite, 1, kWriteFailed);
  const std::string out = RunMenu("W B\n\n");
  EXPECT_TRUE(out.ends_with(Prompt() + Echo("W B") + Clr(20) +
                            "Schreib/Lesefehler auf Datei: KVSYS.COM   3\r\n"
                            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" +
                            Echo("") + "<X>"));
  EXPECT_EQ(Batch(), "");
  // The failed write must leave the old letter in the file, so the next start uses drive A again.
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("KVSYS.COM"))[kDefaultDiskAt], 'A');
}

// Disk B is in use by another session (here: another process holds its
// lock): the selection says so and keeps drive A and the configuration.
TEST_F(SelectionTest, ADiskInUseIsNotSelected) {
  ::mkdir(dir_.Path("B").c_str(), 0755);
  std::string out;
  const std::string config = kv::test::ReadFileBytes(dir_.Path("KVSYS.COM"));
  {
    // The lock is held only within this block, which is why `out` is declared outside it. The menu
    // has to run while `other` exists.
    const HeldFolder other(dir_.Path("B"));
    // Without the lock really held, the run below would prove nothing.
    ASSERT_TRUE(other.held());
    out = RunMenu("W B\nB\n");
  }
  // The message names the folder by its resolved path, which can differ from dir_.Path("B") when
  // the temporary directory lies behind a symbolic link.
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir_.Path("B").c_str(), real), nullptr);
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("W B") + Clr(20) +
                     Message("Das System wird schon benutzt: Datenplatte B: " + std::string(real)) +
                     Prompt() + Echo("B") + Clr(20) + "#<X>");
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("KVSYS.COM")), config);
}

// Disk B lies on a file system without locks: nothing could keep a second
// session off it, so it is not selected either.
TEST_F(SelectionTest, ADiskThatCannotBeLockedIsNotSelected) {
  ::mkdir(dir_.Path("B").c_str(), 0755);
  const std::string config = kv::test::ReadFileBytes(dir_.Path("KVSYS.COM"));
  ArmLockFailure(ENOLCK, 3);  // the program directory and A are locked first
  const std::string out = RunMenu("W B\nB\n");
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir_.Path("B").c_str(), real), nullptr);
  // The wording differs from that for a disk in use, but the outcome is the same: the prompt stays
  // on drive A and the session goes on.
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("W B") + Clr(20) +
                     Message("Das System kann nicht gesperrt werden: Datenplatte B: " +
                             std::string(real)) +
                     Prompt() + Echo("B") + Clr(20) + "#<X>");
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("KVSYS.COM")), config);
}

}  // namespace
}  // namespace kv::test
