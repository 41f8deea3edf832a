#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/record_file.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class HostPathTest : public test::ProgramDirTest {};

TEST(ParseSystemNameTest, Table) {
  struct Case {
    const char* in;
    bool valid;
    char drive;
    const char* file;
  };
  const Case cases[] = {
      {"A:ACCESS.KV0", true, 'A', "ACCESS.KV0"},
      {"b:brief.txt", true, 'B', "BRIEF.TXT"},
      {"KVSYS.COM", true, 0, "KVSYS.COM"},
      {"A:SAVE    .KV0", true, 'A', "SAVE.KV0"},  // blank-padded directory name
      {"A:WORK0.", true, 'A', "WORK0"},
      {"NOEXT", true, 0, "NOEXT"},
      {"P:X", true, 'P', "X"},
      {"Q:X", false, 0, ""},
      {"A:TOOLONGNAME.KV0", false, 0, ""},
      {"A:X.LONG", false, 0, ""},
      {"A:.KV0", false, 0, ""},
      {"", false, 0, ""},
      {"A:../ETC", false, 0, ""},
      {"A:..", false, 0, ""},
      {"A:X/Y", false, 0, ""},
      {"A:X\\Y", false, 0, ""},
      {"A:X.Y.Z", false, 0, ""},
      {"A:B:C", false, 0, ""},
      {"A:X\x01", false, 0, ""},
      {"A:*.TXT", false, 0, ""},
  };
  for (const Case& c : cases) {
    auto p = ParseSystemName(c.in);
    ASSERT_EQ(p.has_value(), c.valid) << c.in;
    if (!p) continue;
    EXPECT_EQ(p->drive, c.drive) << c.in;
    EXPECT_EQ(p->FileName(), c.file) << c.in;
  }
}

TEST_F(HostPathTest, ExistingNamesAreFoundWithoutRegardToCase) {
  test::WriteFileBytes(dir_.Path("A/stopword.txt"), "x");
  EXPECT_EQ(HostPath("A:STOPWORD.TXT"), "A/stopword.txt");
  EXPECT_EQ(HostPath("a:StopWord.Txt"), "A/stopword.txt");
  EXPECT_EQ(HostPath("A:NEW.KV0"), "A/NEW.KV0");  // new files get the capital name
  EXPECT_EQ(HostPath("KVSYS.COM"), "KVSYS.COM");
  EXPECT_EQ(HostPath("B:X.KV0"), std::nullopt);  // folder B is missing: absent drive
}

TEST_F(HostPathTest, DriveMapPointsLettersElsewhere) {
  ::mkdir(dir_.Path("elsewhere").c_str(), 0755);
  ::mkdir(dir_.Path("abs").c_str(), 0755);
  test::WriteFileBytes(dir_.Path("KVDRIVES.MAP"), "# data disks\r\n\nB=elsewhere\n  c = x\nC=" +
                                                      dir_.Path("abs") + "\nD=missing\n");
  EXPECT_EQ(DriveFolder('B'), "elsewhere");
  EXPECT_EQ(DriveFolder('C'), dir_.Path("abs"));
  EXPECT_EQ(DriveFolder('D'), std::nullopt);
  EXPECT_EQ(DriveFolder('A'), "A");  // unmapped letters keep their folder
  RecordFile f;
  ASSERT_EQ(f.Create("B:DOC.KV0", 4), kOk);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("elsewhere/DOC.KV0")));
  EXPECT_EQ(f.Create("D:DOC.KV0", 4), kFailed);
}

// The name look-ups keep what they learnt of the program directory: a map
// written in small letters right after a look-up is seen by the next one,
// and a map removed again is gone.
TEST_F(HostPathTest, DriveMapInSmallLettersIsSeenAsSoonAsItIsWritten) {
  ::mkdir(dir_.Path("elsewhere").c_str(), 0755);
  EXPECT_EQ(DriveFolder('B'), std::nullopt);
  EXPECT_EQ(DriveFolder('B'), std::nullopt);
  test::WriteFileBytes(dir_.Path("kvdrives.map"), "B=elsewhere\n");
  EXPECT_EQ(DriveFolder('B'), "elsewhere");
  ASSERT_EQ(::unlink(dir_.Path("kvdrives.map").c_str()), 0);
  EXPECT_EQ(DriveFolder('B'), std::nullopt);
}

}  // namespace
}  // namespace kv::test
