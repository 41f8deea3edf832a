// kvinst's file steps: a missing configuration, a configuration that cannot
// be written back, a KV.BAT that cannot be created, and the folders of the
// admitted disks.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "tests/install/install_fixture.h"

namespace kv::test {
namespace {

// Screen of a dialog whose answers are both accepted, up to the point where the results are
// written, so a failure report can be appended to it.
const std::string kDialog =
    kBanner + kWordProcessorQuestion + Echo("xe") + "\r\n" + kDiskQuestion + Echo("b") + "\r\n";
// False both for a missing path and for one that is no directory.
bool IsDirectoryOnHost(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The closing Echo stands for the RETURN that ends the pause, which is why the failure cases type
// an empty third line.
const std::string kPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" + Echo("");

TEST_F(InstallTest, MissingConfigurationAsksNothingAndSendsNoSequence) {
  ASSERT_EQ(std::remove(dir_.Path("KVSYS.COM").c_str()), 0);
  EXPECT_EQ(Run("xe\nb\n"), "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n" + kNotDone);
  EXPECT_EQ(rc_, 1);
  EXPECT_FALSE(FileExistsOnHost(dir_.Path("KVSYS.COM")));
  EXPECT_FALSE(HasDriverBatch());
}

TEST_F(InstallTest, FailedFileStepsAreReportedAndEndTheInstallation) {
  struct Case {
    FileStep step;
    uint32_t nth;
    Result code;
    std::string report;
    bool config_written;
  };
  // Steps: open and read KVSYS.COM (loading), open, write and close it again,
  // then create and close KV.BAT.
  const std::vector<Case> cases = {
      {FileStep::kOpen, 2, 255, "Fehler beim \231ffnen der Datei: KVSYS.COM 255\r\n", false},
      {FileStep::kWrite, 1, 3, "Schreib/Lesefehler auf Datei: KVSYS.COM   3\r\n", false},
      {FileStep::kCreate, 1, 255, "Fehler beim \231ffnen der Datei: KV.BAT 255\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    WriteFileBytes(dir_.Path("KVSYS.COM"), original_);
    // A fault left over from the case before could hit this run, so the old ones go first.
    ClearFaults();
    ArmFault(c.step, c.nth, c.code);
    EXPECT_EQ(Run("xe\nb\n\n"), kDialog + c.report + kPause + kNotDone);
    EXPECT_EQ(rc_, 1);
    EXPECT_FALSE(HasDriverBatch());
    // Compares both ways: after a failed open or write the new name must not be in the file, while
    // a failing KV.BAT comes after the record was written and does not undo it.
    EXPECT_EQ(ConfigFile().substr(kWordProcessorAt, 3) == "\x02XE", c.config_written);
  }
}

TEST_F(InstallTest, AdmittedDisksGetTheirFoldersUnlessTheDriveMapPointsElsewhere) {
  WriteFileBytes(dir_.Path("KVDRIVES.MAP"), "C=elsewhere/c\n");
  EXPECT_EQ(Run("xe\nbcd\n"), kBanner + kWordProcessorQuestion + Echo("xe") + "\r\n" +
                                  kDiskQuestion + Echo("bcd") + "\r\n" + kDone);
  EXPECT_TRUE(IsDirectoryOnHost(dir_.Path("B")));
  EXPECT_TRUE(IsDirectoryOnHost(dir_.Path("D")));
  // C was admitted, but the map sends it elsewhere, and that folder is not made either; E was not
  // admitted at all.
  EXPECT_FALSE(IsDirectoryOnHost(dir_.Path("C")));
  EXPECT_FALSE(IsDirectoryOnHost(dir_.Path("elsewhere")));
  EXPECT_FALSE(IsDirectoryOnHost(dir_.Path("E")));
}

}  // namespace
}  // namespace kv::test
