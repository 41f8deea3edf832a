#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"
#include "platform/record_file.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"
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

// The map is read once, at the first name that needs it, in whatever case
// its name is written; a later change is seen only after ReloadDriveMap.
TEST_F(HostPathTest, DriveMapIsReadOnceInAnyCase) {
  ::mkdir(dir_.Path("elsewhere").c_str(), 0755);
  ::mkdir(dir_.Path("other").c_str(), 0755);
  test::WriteFileBytes(dir_.Path("kvdrives.map"), "B=elsewhere\n");
  EXPECT_EQ(DriveFolder('B'), "elsewhere");
  test::WriteFileBytes(dir_.Path("kvdrives.map"), "B=other\n");
  EXPECT_EQ(DriveFolder('B'), "elsewhere");
  EXPECT_EQ(HostPath("B:X.TXT"), "elsewhere/X.TXT");
  ReloadDriveMap();
  EXPECT_EQ(DriveFolder('B'), "other");
}

// A symbolic link (to a file outside, dangling, or to a file inside), a
// folder and a FIFO in a drive's folder are no files to the system: no name
// resolves to them, nothing opens, creates, lists, deletes or renames them,
// and nothing outside is read or written.
TEST_F(HostPathTest, OnlyRegularFilesThatAreNoLinksAreFiles) {
  const std::string outside = dir_.Path("outside.txt");
  test::WriteFileBytes(outside, "secret");
  test::WriteFileBytes(dir_.Path("A/INSIDE.TXT"), "inside");
  ASSERT_EQ(::symlink(outside.c_str(), dir_.Path("A/LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink(dir_.Path("gone.txt").c_str(), dir_.Path("A/DANGLE.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("INSIDE.TXT", dir_.Path("A/SAME.TXT").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), dir_.Path("A/small.txt").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.Path("A/SUB.TXT").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir_.Path("A/FIFO.TXT").c_str(), 0644), 0);
  for (const char* name :
       {"A:LINK.TXT", "A:DANGLE.TXT", "A:SAME.TXT", "A:SMALL.TXT", "A:SUB.TXT", "A:FIFO.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HostPath(name), std::nullopt);
    RecordFile f;
    EXPECT_EQ(f.Open(name, 128), kFailed);
    EXPECT_EQ(f.Create(name, 128), kFailed);
    TextReader reader;
    EXPECT_EQ(reader.Open(name), kFailed);
    TextWriter writer;
    EXPECT_EQ(writer.Create(name), kFailed);
    EXPECT_EQ(DeleteFile(name), kFailed);
    EXPECT_EQ(RenameFile(name, "A:NEW.TXT"), kFailed);
    EXPECT_EQ(RenameFile("A:INSIDE.TXT", name), kFailed);
  }
  // Found by a search: only the regular file.
  EXPECT_EQ(SearchDirectory('A', "????????", "???", 0), "INSIDE.TXT");
  EXPECT_EQ(SearchDirectory('A', "????????", "???", 1), std::nullopt);
  EXPECT_EQ(SearchDirectory('A', "LINK    ", "TXT", 0), std::nullopt);
  EXPECT_EQ(test::ReadFileBytes(outside), "secret");
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("gone.txt")));
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/INSIDE.TXT")), "inside");
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/NEW.TXT")));
  // The host layer's own open refuses a link even when it is handed the path
  // directly (a link made after the name was resolved).
  bool writable = false;
  EXPECT_EQ(OpenRegularFile(dir_.Path("A/LINK.TXT"), writable), -1);
  EXPECT_EQ(CreateRegularFile(dir_.Path("A/DANGLE.TXT")), -1);
  EXPECT_EQ(CreateRegularFile(dir_.Path("A/FIFO.TXT")), -1);
  EXPECT_EQ(test::ReadFileBytes(outside), "secret");
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("gone.txt")));
}

// The folder of a drive may itself be reached through a link.
TEST_F(HostPathTest, ADriveFolderMayBeALink) {
  ::mkdir(dir_.Path("real").c_str(), 0755);
  ASSERT_EQ(::symlink(dir_.Path("real").c_str(), dir_.Path("B").c_str()), 0);
  RecordFile f;
  ASSERT_EQ(f.Create("B:DOC.KV0", 4), kOk);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("real/DOC.KV0")));
  EXPECT_EQ(SearchDirectory('B', "DOC     ", "KV0", 0), "DOC.KV0");
}

}  // namespace
}  // namespace kv::test
