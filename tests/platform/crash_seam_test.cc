// The crash, power-cut and full-disk kinds of the fault seam, on a small
// session whose every host change is known.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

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
  // The host changes of `session` run in a child, one a line.
  std::string HostChangesOf(const std::function<void()>& session) {
    EXPECT_EQ(test::RunInChild([&] {
                LogHostChanges(true);
                session();
                std::string log;
                for (const std::string& line : HostChangeLog()) log += line + "\n";
                test::WriteFileBytes("A/LOG", log);
              }),
              0);
    return Bytes("A/LOG");
  }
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

// A list counted by its header (records that link to nothing among
// themselves): what extends the file and what is rewritten in place go out
// with no barrier between them, both durable before the header; a file whose
// records may link keeps the barrier. No power cut keeps the header without
// both records it counts.
TEST_F(CrashSeamTest, AListCountedByItsHeaderWaitsForOneBarrierBeforeIt) {
  const std::string old_bytes(80004, '.');
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted);
    auto session = [counted] {
      RecordFile f;
      f.Open("A:X.KV0", 4);
      if (counted) f.CountedByHead();
      f.Write(0, Rec('h'));      // the header: the count
      f.Write(20000, Rec('i'));  // an entry within the file
      f.Write(30000, Rec('a'));  // an entry past its end
      f.Close();
    };
    test::WriteFileBytes(dir_.Path("A/X.KV0"), old_bytes);
    EXPECT_EQ(HostChangesOf(session), counted
                                          ? "write X.KV0\nwrite X.KV0\nfsync X.KV0\nwrite X.KV0\n"
                                          : "write X.KV0\nfsync X.KV0\nwrite X.KV0\nfsync X.KV0\n"
                                            "write X.KV0\n");
    const uint32_t steps = counted ? 4 : 5;
    for (uint32_t n = 1; n <= steps; ++n) {
      for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(n * 100 + seed);
        test::WriteFileBytes(dir_.Path("A/X.KV0"), old_bytes);
        EXPECT_EQ(test::RunInChild([&] {
                    ArmCrash(CrashKind::kPartialPowerCut, n, seed);
                    session();
                  }),
                  kCrashExitStatus);
        const std::string bytes = Bytes("A/X.KV0");
        if (bytes.substr(0, 4) != "hhhh") continue;
        EXPECT_EQ(bytes.substr(80000, 4), "iiii");
        ASSERT_GE(bytes.size(), 120004u);
        EXPECT_EQ(bytes.substr(120000, 4), "aaaa");
      }
    }
  }
}

// A partial power cut: each 4096-byte page written since the last fsync
// holds its old or its new bytes, one page (the one being written) may mix
// them sector by sector, the size is the synced one or the later one, and
// a folder change since the folder's fsync is kept or not; the same seed
// gives the same disk.
TEST_F(CrashSeamTest, PartialPowerCutKeepsAnySubsetOfPagesSectorsAndFolderChanges) {
  constexpr size_t kRecord = 512, kSynced = 16, kSector = 512;
  auto session = [](uint64_t seed) {
    ArmCrash(CrashKind::kPartialPowerCut, 100, seed);
    RecordFile f;
    f.Create("A:X.KV0", kRecord);
    for (uint32_t r = 0; r < kSynced; ++r) f.Write(r, std::vector<uint8_t>(kRecord, 'a'));
    f.Sync();
    SyncFolderOf("A:X.KV0");
    for (uint32_t r : {2u, 3u, 9u}) f.Write(r, std::vector<uint8_t>(kRecord, 'b'));
    f.Flush();
    f.Write(16, std::vector<uint8_t>(kRecord, 'b'));
    f.Close();
    RecordFile g;
    g.Create("A:Y.KV0", kRecord);
    ArmCrash(CrashKind::kPartialPowerCut, 1, seed);
    g.Sync();
  };
  auto state = [&](uint64_t seed) {
    std::remove(dir_.Path("A/Y.KV0").c_str());
    EXPECT_EQ(test::RunInChild([&] { session(seed); }), kCrashExitStatus);
    return Bytes("A/X.KV0") + (Exists("A/Y.KV0") ? "+Y" : "");
  };
  std::set<std::string> seen_sizes, seen_page0;
  bool y_kept = false, y_gone = false;
  for (uint64_t seed = 1; seed <= 64; ++seed) {
    SCOPED_TRACE(seed);
    std::string x = state(seed);
    (x.ends_with("+Y") ? y_kept : y_gone) = true;
    if (x.ends_with("+Y")) x.resize(x.size() - 2);
    ASSERT_TRUE(x.size() == kSynced * kRecord || x.size() == (kSynced + 1) * kRecord) << x.size();
    seen_sizes.insert(std::to_string(x.size()));
    seen_page0.insert(x.substr(2 * kSector, 2 * kSector));
    int mixed_pages = 0;
    for (size_t page = 0; page * 4096 < x.size(); ++page) {
      std::set<char> kinds;
      for (size_t s = page * 4096; s < std::min(x.size(), (page + 1) * 4096); s += kSector) {
        const std::string sector = x.substr(s, kSector);
        const size_t record = s / kRecord;
        const bool rewritten = record == 2 || record == 3 || record == 9 || record == 16;
        const char old_byte = record < kSynced ? 'a' : '\0';
        ASSERT_TRUE(sector == std::string(kSector, old_byte) ||
                    (rewritten && sector == std::string(kSector, 'b')))
            << s;
        if (rewritten) kinds.insert(sector[0]);
      }
      if (kinds.size() > 1) ++mixed_pages;
    }
    EXPECT_LE(mixed_pages, 1);
  }
  EXPECT_EQ(seen_sizes.size(), 2u);
  EXPECT_GE(seen_page0.size(), 3u);  // old, new, and a mix of the two
  EXPECT_TRUE(y_kept && y_gone);
  EXPECT_EQ(state(7), state(7));
}

// Held writes go out through a redo file: a kill at each step of that flush
// leaves the file as it was or, once the redo file is durable, whole after
// the next open for writing (a reader alone leaves the redo file).
TEST_F(CrashSeamTest, HeldWritesReachTheFileAsOneThroughTheRedoFile) {
  auto session = [] {
    RecordFile f;
    f.Open("A:X.KV0", 4);
    f.HoldWrites();
    f.Write(0, Rec('h'));
    f.Write(3, Rec('i'));
    f.Write(6, Rec('n'));  // past the end
    f.Close();
  };
  const std::string old_bytes = "aaaabbbbccccdddd";
  test::WriteFileBytes(dir_.Path("A/X.KV0"), old_bytes);
  const std::string log = HostChangesOf(session);
  EXPECT_EQ(log,
            "create .X.KV0.redo\nwrite .X.KV0.redo\nfsync .X.KV0.redo\ndirsync A\n"
            "write X.KV0\nfsync X.KV0\ndelete .X.KV0.redo\ndirsync A\n");
  const std::string new_bytes = Bytes("A/X.KV0");
  EXPECT_EQ(new_bytes.substr(0, 4), "hhhh");
  EXPECT_EQ(new_bytes.substr(24), "nnnn");
  for (uint32_t n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    test::WriteFileBytes(dir_.Path("A/X.KV0"), old_bytes);
    std::remove(dir_.Path("A/.X.KV0.redo").c_str());
    EXPECT_EQ(test::RunInChild([&] {
                ArmCrash(CrashKind::kKill, n);
                session();
              }),
              kCrashExitStatus);
    // A kill loses no written byte: once the redo file is written whole,
    // the change is made whole.
    const bool redo_whole = n > 2;
    {
      RecordFile reader;
      ASSERT_EQ(reader.OpenReadOnly("A:X.KV0", 4), kOk);
      EXPECT_EQ(Exists("A/.X.KV0.redo"), n > 1 && n < 8);
    }
    RecordFile f;
    ASSERT_EQ(f.Open("A:X.KV0", 4), kOk);
    f.Close();
    EXPECT_FALSE(Exists("A/.X.KV0.redo"));
    EXPECT_EQ(Bytes("A/X.KV0"), redo_whole ? new_bytes : old_bytes);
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
