// Failing host file steps and damaged files: the search reports the error,
// ends back to the main menu with the session file deleted, and leaves every
// database file as it was.
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

const std::string kPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN";
const std::string kToMenu = "KVMENY\r\nKV0\r\n";
const char* const kSessionInput = "F HAUS\nU BOOT\nO AUTO\nGESCH\nENT\nN AUTO\nS EIN\nF AUTO\nB\n";

std::vector<IndexWord> Words() {
  return {Docs("AUTO", {6}),      Member("AUTO", "WAGEN"), Docs("BOOT", {300, 400}),
          Docs("HAUS", {5, 300}), Docs("WAGEN", {7}),      MainWord("WAGEN", {"AUTO"})};
}

void PrepareDisk(const TempProgramDir& dir) {
  TestDatabase db;
  db.AddDocument(5, "HAUS\r\n");
  db.Write(dir);
  WriteIndex(dir, BuildIndex(Words(), IndexShape{40, 2}));
}

std::string DiskFiles(const TempProgramDir& dir) {
  std::string all;
  for (const char* name : {"ACCESS.KV0", "DOC.KV0", "TERM.KV0", "INV.KV0"}) {
    all += std::string(name) + ":" + ReadFileBytes(DriveA(dir, name)) + "\n";
  }
  return all;
}

// Runs the whole session once per step of `kind`, the n-th failing.
void FailEachStep(FileStep kind, Result code) {
  uint32_t steps = 0;
  {
    TempProgramDir dir;
    PrepareDisk(dir);
    ClearFaults();
    RunSearch(kSessionInput);
    steps = StepCount(kind);
  }
  ASSERT_GT(steps, 0u);
  for (uint32_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    TempProgramDir dir;
    PrepareDisk(dir);
    const std::string before = DiskFiles(dir);
    ArmFault(kind, n, code);
    const std::string out = RunSearch(kSessionInput);
    ClearFaults();
    EXPECT_FALSE(FileExistsOnHost(DriveA(dir, "BOOL.KV0")));
    EXPECT_EQ(DiskFiles(dir), before);
    if (out.find("KV1.BAT") == std::string::npos) {
      EXPECT_EQ(ReadFileBytes(dir.Path("KV1.BAT")), kToMenu);
    }
    // Every failing step is reported with the pause, and no further command
    // is taken after it. The one step without the pause is the loading of
    // KVSYS.COM (the run's first open and its first read): its single line
    // comes before any terminal sequence is known.
    const bool loads_configuration = n == 1 && (kind == FileStep::kOpen || kind == FileStep::kRead);
    if (loads_configuration) {
      EXPECT_EQ(out, "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n");
      continue;
    }
    const size_t report = out.find(kPause);
    ASSERT_NE(report, std::string::npos) << "the failing step is not reported:\n" << out;
    EXPECT_EQ(out.find("Datenplatte:", report), std::string::npos) << out.substr(report);
  }
}

TEST(FaultTest, EveryFailingReadEndsCleanly) { FailEachStep(FileStep::kRead, kReadFailed); }
TEST(FaultTest, EveryFailingWriteEndsCleanly) { FailEachStep(FileStep::kWrite, kWriteFailed); }
TEST(FaultTest, EveryFailingOpenEndsCleanly) { FailEachStep(FileStep::kOpen, kFailed); }
TEST(FaultTest, EveryFailingCreateEndsCleanly) { FailEachStep(FileStep::kCreate, kFailed); }

class FaultSessionTest : public SearchSessionTest {
 protected:
  void SetUp() override {
    Index(Words());
    Run("");
  }
};

TEST_F(FaultSessionTest, FailingIndexReadEndsTheProgram) {
  ArmFault(FileStep::kRead, 1, kReadFailed);
  EXPECT_EQ(
      Run("F HAUS\n\nZ\n"),
      PromptFor("F HAUS") + "Schreib/Lesefehler auf Datei: A:INV.KV0   2\r\n" + kPause + "\r\n");
  EXPECT_TRUE(ErrorFlag());
  Finish();
  EXPECT_FALSE(FileExistsOnHost(DriveA(*dir_, "BOOL.KV0")));
  EXPECT_EQ(ReadFileBytes(dir_->Path("KV1.BAT")), kToMenu);
}

TEST_F(FaultSessionTest, FailingResultListWriteEndsTheProgram) {
  ArmFault(FileStep::kWrite, 1, kWriteFailed);
  EXPECT_EQ(Run("F HAUS\n\nZ\n"), PromptFor("F HAUS") + "   HAUS (2)\r\n" +
                                      "Schreib/Lesefehler auf Datei: A:BOOL.KV0   3\r\n" + kPause +
                                      "\r\n");
  Finish();
  EXPECT_FALSE(FileExistsOnHost(DriveA(*dir_, "BOOL.KV0")));
  EXPECT_EQ(ReadFileBytes(dir_->Path("KV1.BAT")), kToMenu);
}

// Damaged indexes: each is reported as a read error on INV.KV0 (code 16 for
// a record that does not have its layout, 1 for a read past the end), never
// a crash, an out-of-bounds read or an endless walk.
TEST(DamagedIndexTest, ReportedAndEnded) {
  using Blocks = std::vector<IndexBlock>;
  // Records: 1..4 leaves (two words each), 5 root of level 1, 0 its copy.
  const std::vector<IndexWord> words = {Docs("AA", {5}),  Docs("BB", {6}), Docs("CC", {7}),
                                        Docs("DD", {8}),  Docs("EE", {9}), Docs("FF", {10}),
                                        Docs("GG", {11}), Docs("HH", {12})};
  const Blocks good = BuildIndex(words, IndexShape{30, 10});
  ASSERT_EQ(good.size(), 6u);
  ASSERT_EQ(BlockType(good[5]), kBlockRoot);
  const struct {
    const char* name;
    const char* search;
    std::function<void(Blocks&)> damage;
    int code;
  } cases[] = {
      {"leaf used length past the data area", "F CC",
       [](Blocks& b) { SetBlockUsedLength(b[2], 600); }, 16},
      {"entry longer than the used length", "F CC", [](Blocks& b) { BlockData(b[2])[8] = 0x40; },
       16},
      {"key length 0", "F DD", [](Blocks& b) { BlockData(b[2])[12] = 0; }, 16},
      {"root child is record 0", "F CC",
       [](Blocks& b) {
         BlockData(b[0])[4] = 0;
         b[5] = b[0];
       },
       16},
      {"index block is its own child", "F DD",
       [](Blocks& b) {
         b[3][kBlockTypeOffset] = kBlockIndex;
         b[3][kBlockLevelOffset] = 1;
         SetBlockUsedLength(b[3], 5);
         const uint8_t entry[] = {2, 'C', 'C', 0, 3};
         std::copy(std::begin(entry), std::end(entry), BlockData(b[3]).begin());
         BlockData(b[0])[9] = 3;  // DD is looked for in the child of CC
         b[5] = b[0];
       },
       16},
      {"child beyond the end of the file", "F DD",
       [](Blocks& b) {
         BlockData(b[0])[9] = 0x60;
         b[5] = b[0];
       },
       1},
      {"no root after the leaves", "F ZZ", [](Blocks& b) { b.pop_back(); }, 1},
      {"portion continues into a leaf", "F AA",
       [](Blocks& b) { BlockData(b[1])[6] = 0x7F, BlockData(b[1])[7] = 0xFF; }, 16},
      {"unknown block type in record 0", "F AA", [](Blocks& b) { b[0][kBlockTypeOffset] = 9; }, 16},
      {"record 0 is not the root's copy", "F HH", [](Blocks& b) { b[0][kBlockReservedOffset] = 1; },
       16},
      // Found on the way down, before any leaf is read.
      {"record 0 is not the root's copy, first leaf", "F AA",
       [](Blocks& b) { b[0][kBlockReservedOffset] = 1; }, 16},
      {"record 0 names a leaf as the root", "F AA", [](Blocks& b) { SetBlockOwnRecord(b[0], 1); },
       16},
      {"the root swapped with a leaf", "F BB", [](Blocks& b) { std::swap(b[2], b[5]); }, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramDir dir;
    dir.SkipDatabaseCheck("index damaged on purpose");
    PrepareDisk(dir);
    Blocks blocks = good;
    c.damage(blocks);
    WriteIndex(dir, blocks);
    const std::string before = DiskFiles(dir);
    const std::string out = RunSearch(std::string(c.search) + "\n\nB\n");
    const std::string report = "Schreib/Lesefehler auf Datei: A:INV.KV0" +
                               std::string(c.code < 10 ? "   " : "  ") + std::to_string(c.code) +
                               "\r\n" + kPause + "\r\n";
    ASSERT_GE(out.size(), report.size());
    EXPECT_EQ(out.substr(out.size() - report.size()), report);
    EXPECT_FALSE(FileExistsOnHost(DriveA(dir, "BOOL.KV0")));
    EXPECT_EQ(DiskFiles(dir), before);
  }
}

// A database file cut in the middle of a record has lost data: damage at
// the start, and nothing is touched.
TEST(DamagedIndexTest, CutDatabaseFilesAreDamage) {
  for (const char* name : {"ACCESS.KV0", "DOC.KV0", "TERM.KV0", "INV.KV0"}) {
    SCOPED_TRACE(name);
    TempProgramDir dir;
    dir.SkipDatabaseCheck("a file cut on purpose");
    PrepareDisk(dir);
    const std::string bytes = ReadFileBytes(DriveA(dir, name));
    WriteFileBytes(DriveA(dir, name), bytes.substr(0, bytes.size() - 7));
    const std::string before = DiskFiles(dir);
    const std::string out = RunSearch("F HAUS\n\nB\n");
    EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:" + std::string(name) + "  16\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(DiskFiles(dir), before);
  }
}

// Random damage to a good index (fixed seed): whatever the bytes say, every
// session ends back to the main menu without touching the database, and the
// sanitizer build sees no invalid access.
TEST(DamagedIndexTest, RandomBytesNeverBreakTheSearch) {
  const std::vector<IndexBlock> good = BuildIndex(Words(), IndexShape{40, 2});
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    TempProgramDir dir;
    dir.SkipDatabaseCheck("index damaged at random on purpose");
    PrepareDisk(dir);
    std::vector<IndexBlock> blocks = good;
    for (int k = 0, n = 1 + int(next() % 4); k < n; ++k) {
      IndexBlock& b = blocks[next() % blocks.size()];
      // Mostly the header and the first entries, where the lengths are.
      const size_t at = next() % 2 ? next() % 40 : next() % kIndexBlockSize;
      b[at] = uint8_t(next());
    }
    WriteIndex(dir, blocks);
    const std::string before = DiskFiles(dir);
    RunSearch("F *\n\nF HAUS\n\nS EIN\nF AUTO\n\nO W?GEN\n\nB\n");
    EXPECT_EQ(ReadFileBytes(dir.Path("KV1.BAT")), kToMenu);
    EXPECT_FALSE(FileExistsOnHost(DriveA(dir, "BOOL.KV0")));
    EXPECT_EQ(DiskFiles(dir), before);
  }
}

// A restored session whose result lists are damaged.
TEST(DamagedSessionTest, ResultListsAreChecked) {
  auto list = [](uint8_t code, uint8_t length, uint16_t bytes, uint16_t first_doc) {
    std::array<uint8_t, 512> r{};
    r[11] = code;
    r[12] = length;
    EncodeBE16(r, 18 + std::min<size_t>(length, 20), bytes);
    EncodeBE16(r, 20 + std::min<size_t>(length, 20), first_doc);
    return std::string(r.begin(), r.end());
  };
  const struct {
    const char* name;
    ListRef current;
    std::string record1;
    const char* command;
  } cases[] = {
      {"argument longer than 20", {1, 1}, list(kCodeFind, 200, 2, 5), "U HAUS"},
      {"numbers beyond the record", {1, 1}, list(kCodeFind, 4, 600, 5), "N HAUS"},
      {"odd byte count", {1, 1}, list(kCodeFind, 4, 3, 5), "O HAUS"},
      {"unknown command code", {1, 1}, list(9, 4, 2, 5), "GESCH"},
      {"list of no records", {1, 0}, list(kCodeFind, 4, 2, 5), "GESCH"},
      {"list at record 0", {0, 1}, list(kCodeFind, 4, 2, 5), "ENT"},
      {"list past the end of the file", {7, 1}, list(kCodeFind, 4, 2, 5), "U HAUS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramDir dir;
    PrepareDisk(dir);
    SessionRecord r;
    r.last_code = kCodeChange;
    r.current = c.current;
    std::array<uint8_t, 512> record0{};
    r.Encode(record0);
    WriteFileBytes(DriveA(dir, "BOOL.KV0"),
                   std::string(record0.begin(), record0.end()) + c.record1);
    const std::string before = DiskFiles(dir);
    const std::string out = RunSearch(std::string(c.command) + "\n\nB\n");
    EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:BOOL.KV0"), std::string::npos) << out;
    EXPECT_FALSE(FileExistsOnHost(DriveA(dir, "BOOL.KV0")));
    EXPECT_EQ(DiskFiles(dir), before);
  }
}

// A restored session with random bytes in its session record and result
// lists (fixed seed): the walks over the lists stay inside their records.
TEST(DamagedSessionTest, RandomBytesNeverBreakTheSearch) {
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    TempProgramDir dir;
    PrepareDisk(dir);
    std::string file(4 * 512, '\0');
    for (size_t i = 0; i < file.size(); ++i) {
      // Small numbers are the ones that point somewhere.
      file[i] = char(next() % 3 == 0 ? next() : next() % 4);
    }
    file[2] = char(next() % 2 ? kCodeChange : kCodeChangeNumber);
    file[14] = char(next() % 125);
    WriteFileBytes(DriveA(dir, "BOOL.KV0"), file);
    const std::string before = DiskFiles(dir);
    RunSearch("Z\n\nGESCH\n\nENT 1\n\nT\n\nU HAUS\n\nO AUTO\n\nN BOOT\n\nB\n");
    EXPECT_EQ(ReadFileBytes(dir.Path("KV1.BAT")), kToMenu);
    EXPECT_FALSE(FileExistsOnHost(DriveA(dir, "BOOL.KV0")));
    EXPECT_EQ(DiskFiles(dir), before);
  }
}

}  // namespace
}  // namespace kv::test
