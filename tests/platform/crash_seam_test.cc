// The crash, power-cut and full-disk kinds of the fault seam, on a small
// session whose every host change is known.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/directory.h"
#include "platform/durability.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/crash_child.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class CrashSeamTest : public test::ProgramDirTest {
 protected:
  std::string Bytes(const std::string& name) { return test::ReadFileBytes(dir_.Path(name)); }
  bool Exists(const std::string& name) { return test::FileExistsOnHost(dir_.Path(name)); }
};

std::array<uint8_t, 4> Rec(char c) { return {uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c)}; }

// Host changes: 1 create X, 2 write, 3 fsync X, 4 fsync folder, 5 write
// (close), 6 rename X to Y, 7 create Z, 8 write (exit flush).
void Session() {
  RecordFile f;
  f.Create("A:X.KV0", 4);
  f.Write(0, Rec('a'));
  f.Write(1, Rec('b'));
  f.Sync();
  SyncFolderOf("A:X.KV0");
  f.Write(0, Rec('c'));
  f.Close();
  RenameFile("A:X.KV0", "A:Y.KV0");
  static RecordFile z;  // left open: flushed at exit
  z.Create("A:Z.KV0", 4);
  z.Write(0, Rec('z'));
}

TEST_F(CrashSeamTest, KillAndPowerCutLeaveWhatTheHostWouldHave) {
  ASSERT_EQ(test::RunInChild([] {
              Session();
              if (HostChangeCount() != 7) std::_Exit(3);
            }),
            0);
  EXPECT_EQ(Bytes("A/Y.KV0"), "ccccbbbb");
  EXPECT_EQ(Bytes("A/Z.KV0"), "zzzz");

  struct Case {
    uint32_t n;
    std::string kill_x, kill_y, kill_z;  // "-" = missing
    std::string cut_x, cut_y, cut_z;
  };
  const Case cases[] = {
      {1, "-", "-", "-", "-", "-", "-"},
      {2, "", "-", "-", "-", "-", "-"},
      {3, "aaaabbbb", "-", "-", "-", "-", "-"},
      {4, "aaaabbbb", "-", "-", "-", "-", "-"},  // data durable, name not yet
      {5, "aaaabbbb", "-", "-", "aaaabbbb", "-", "-"},
      {6, "ccccbbbb", "-", "-", "aaaabbbb", "-", "-"},
      {7, "-", "ccccbbbb", "-", "aaaabbbb", "-", "-"},
      {8, "-", "ccccbbbb", "", "aaaabbbb", "-", "-"},
  };
  for (const Case& c : cases) {
    for (CrashKind kind : {CrashKind::kKill, CrashKind::kPowerCut}) {
      for (const char* name : {"A/X.KV0", "A/Y.KV0", "A/Z.KV0"})
        std::remove(dir_.Path(name).c_str());
      const int status = test::RunInChild([&] {
        ArmCrash(kind, c.n);
        Session();
      });
      EXPECT_EQ(status, kCrashExitStatus) << c.n;
      const bool cut = kind == CrashKind::kPowerCut;
      auto state = [&](const char* name) { return Exists(name) ? Bytes(name) : "-"; };
      EXPECT_EQ(state("A/X.KV0"), cut ? c.cut_x : c.kill_x) << c.n << " cut " << cut;
      EXPECT_EQ(state("A/Y.KV0"), cut ? c.cut_y : c.kill_y) << c.n << " cut " << cut;
      EXPECT_EQ(state("A/Z.KV0"), cut ? c.cut_z : c.kill_z) << c.n << " cut " << cut;
    }
  }
}

// A power cut gives back a file that a rename replaced or a delete removed
// since the folder's last fsync, with the bytes its last fsync left.
TEST_F(CrashSeamTest, PowerCutUndoesReplacingRenamesAndDeletes) {
  test::WriteFileBytes(dir_.Path("A/OLD.KV0"), "old!");
  test::WriteFileBytes(dir_.Path("A/GONE.KV0"), "gone");
  const int status = test::RunInChild([] {
    ArmCrash(CrashKind::kPowerCut, 100);
    RecordFile f;
    f.Create("A:NEW.KV0", 4);
    f.Write(0, Rec('n'));
    f.Sync();
    f.Close();
    RenameFile("A:NEW.KV0", "A:OLD.KV0");
    RecordFile g;
    g.Open("A:GONE.KV0", 4);
    g.Write(0, Rec('x'));
    g.Close();
    DeleteFile("A:GONE.KV0");
    ArmCrash(CrashKind::kPowerCut, 1);
    SyncFolderOf("A:OLD.KV0");
  });
  EXPECT_EQ(status, kCrashExitStatus);
  EXPECT_EQ(Bytes("A/OLD.KV0"), "old!");
  EXPECT_EQ(Bytes("A/GONE.KV0"), "gone");
  EXPECT_FALSE(Exists("A/NEW.KV0"));
}

// At exit the files are flushed in the order the program wrote to them.
TEST_F(CrashSeamTest, ExitFlushFollowsTheProgramsOrder) {
  for (bool b_first : {true, false}) {
    test::WriteFileBytes(dir_.Path("A/A.KV0"), "....");
    test::WriteFileBytes(dir_.Path("A/B.KV0"), "....");
    test::RunInChild([&] {
      static RecordFile a, b;
      a.Open("A:A.KV0", 4);
      b.Open("A:B.KV0", 4);
      ArmCrash(CrashKind::kKill, 2);  // only the first flush gets out
      (b_first ? b : a).Write(0, Rec('1'));
      (b_first ? a : b).Write(0, Rec('2'));
    });
    EXPECT_EQ(Bytes("A/A.KV0"), b_first ? "...." : "1111");
    EXPECT_EQ(Bytes("A/B.KV0"), b_first ? "1111" : "....");
  }
}

// A record that links to a record past the end of the file never reaches the
// file before it: what extends the file is written first.
TEST_F(CrashSeamTest, RecordsThatExtendAFileReachItBeforeRecordsWithin) {
  test::WriteFileBytes(dir_.Path("A/X.KV0"), "....");
  const int status = test::RunInChild([] {
    RecordFile f;
    f.Open("A:X.KV0", 4);
    f.Write(0, Rec('l'));      // within the file: the link
    f.Write(20000, Rec('t'));  // far past its end: the record linked to
    ArmCrash(CrashKind::kKill, 2);
    f.Close();
  });
  EXPECT_EQ(status, kCrashExitStatus);
  const std::string bytes = Bytes("A/X.KV0");
  ASSERT_EQ(bytes.size(), 80004u);
  EXPECT_EQ(bytes.substr(0, 4), "....");
  EXPECT_EQ(bytes.substr(80000), "tttt");
}

// A header at the file's start counts records further on (a pending list
// growing): rewritten in place, the records reach the file first, also when
// they share the header's page (one write a kill could cut short).
TEST_F(CrashSeamTest, AHeaderRewrittenInPlaceReachesTheFileAfterTheRecordsItCounts) {
  for (const uint64_t entry : {150u, 20000u}) {  // the header's page, four pages on
    SCOPED_TRACE(entry);
    test::WriteFileBytes(dir_.Path("A/X.KV0"), std::string(80004, '.'));
    const int status = test::RunInChild([entry] {
      RecordFile f;
      f.Open("A:X.KV0", 4);
      f.Write(0, Rec('h'));      // the header: the count
      f.Write(entry, Rec('e'));  // the entry it counts
      ArmCrash(CrashKind::kKill, 2);
      f.Close();
    });
    EXPECT_EQ(status, kCrashExitStatus);
    const std::string bytes = Bytes("A/X.KV0");
    ASSERT_EQ(bytes.size(), 80004u);
    EXPECT_EQ(bytes.substr(0, 4), "....");
    EXPECT_EQ(bytes.substr(entry * 4, 4), "eeee");
  }
}

TEST_F(CrashSeamTest, FullDiskFailsTheWriteThatNeedsRoomUntilRoomIsFreed) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:X.KV0", 4), kOk);
  ASSERT_EQ(f.Write(0, Rec('a')), kOk);
  ArmDiskFull(1);
  EXPECT_EQ(f.Write(1, Rec('b')), kWriteFailed);
  EXPECT_TRUE(TakeDiskFull());
  EXPECT_FALSE(TakeDiskFull());
  EXPECT_EQ(f.Write(0, Rec('c')), kOk);  // room the file has is still there
  EndDiskFull();
  EXPECT_EQ(f.Write(1, Rec('d')), kOk);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(Bytes("A/X.KV0"), "ccccdddd");
}

}  // namespace
}  // namespace kv::test
