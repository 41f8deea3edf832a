#include "db/free_map.h"

#include "tests/db/db_fixture.h"
#include "tests/db/free_map_letters.h"

namespace kv::test {
namespace {

using db::Block;
using db::GroupEntry;
using db::MapStatus;

class FreeMapTest : public DbDirTest {
 protected:
  static constexpr const char* kName = "A:DOC.KV0";

  // DOC.KV0 as prepared, with records 5..last holding one-block documents.
  void MakeDoc(uint16_t last) {
    ASSERT_EQ(doc_.Create(kName, 256), kOk);
    ASSERT_EQ(doc_.Write(0, db::ReservedDocRecord()), kOk);
    ASSERT_EQ(doc_.Write(1, Block{}), kOk);
    ASSERT_EQ(doc_.Write(2, Block{}), kOk);
    ASSERT_EQ(doc_.Write(3, Block{}), kOk);
    ASSERT_EQ(doc_.Write(4, db::EmptyDirectory()), kOk);
    for (uint32_t r = 5; r <= last; ++r) ASSERT_EQ(doc_.Write(r, TextBlock(r)), kOk);
    last_ = last;
    ASSERT_EQ(db::ReadDirectory(doc_, dir_rec_), MapStatus::kOk);
  }
  static Block TextBlock(uint32_t owner) {
    Block b{};
    db::EncodeBlockHeader(b, db::TextBlockHeader(1, 0, static_cast<uint16_t>(owner)));
    return b;
  }
  Block ReadDoc(uint32_t r) {
    Block b{};
    EXPECT_EQ(doc_.Read(r, b), kOk);
    return b;
  }
  // All records of DOC.KV0 as the open handle sees them.
  std::vector<Block> Snapshot() {
    std::vector<Block> all(doc_.SizeInRecords().value_or(0));
    for (uint32_t r = 0; r < all.size(); ++r) EXPECT_EQ(doc_.Read(r, all[r]), kOk);
    return all;
  }
  MapStatus Free(uint16_t n) {
    uint16_t nn = n;
    return FreeMap('I', doc_, dir_rec_, nn, last_);
  }
  MapStatus Take(uint16_t from, uint16_t& got, uint16_t highest = db::kMapCoverage) {
    got = from;
    return FreeMap('S', doc_, dir_rec_, got, last_, highest);
  }

  RecordFile doc_;
  Block dir_rec_{};
  uint16_t last_ = 0;
};

TEST_F(FreeMapTest, FirstFreedRecordOfAGroupBecomesItsMapBlock) {
  MakeDoc(20);
  ASSERT_EQ(Free(10), MapStatus::kOk);
  EXPECT_EQ(db::GetGroupEntry(dir_rec_, 1), (GroupEntry{10, 0}));
  EXPECT_EQ(ReadDoc(10), db::NewMapBlock());
  EXPECT_EQ(db::MapFreeCount(ReadDoc(10)), 0);

  // A second record of the group is freed in the map; the next "S" takes it.
  ASSERT_EQ(Free(12), MapStatus::kOk);
  EXPECT_EQ(db::GetGroupEntry(dir_rec_, 1), (GroupEntry{10, 1}));
  EXPECT_EQ(ReadDoc(12), db::FreeBlock());
  Block map = ReadDoc(10);
  EXPECT_EQ(db::MapFreeCount(map), 1);
  EXPECT_FALSE(db::MapBitInUse(map, 12));
  EXPECT_TRUE(db::MapBitInUse(map, 11));

  uint16_t got = 0;
  ASSERT_EQ(Take(5, got), MapStatus::kOk);
  EXPECT_EQ(got, 12);
  EXPECT_EQ(last_, 20);
  map = ReadDoc(10);
  EXPECT_EQ(db::MapFreeCount(map), 0);
  EXPECT_TRUE(db::MapBitInUse(map, 12));
  EXPECT_EQ(db::GetGroupEntry(dir_rec_, 1), (GroupEntry{10, 0}));

  // Directory round trip through record 4.
  uint16_t n = 0;
  ASSERT_EQ(FreeMap('W', doc_, dir_rec_, n, last_), MapStatus::kOk);
  EXPECT_EQ(ReadDoc(4), dir_rec_);
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(FreeMapTest, TakeWithNothingFreeGrowsTheFileByOneFreeBlock) {
  MakeDoc(20);
  uint16_t got = 0;
  ASSERT_EQ(Take(5, got), MapStatus::kOk);
  EXPECT_EQ(got, 21);
  EXPECT_EQ(last_, 21);
  EXPECT_EQ(ReadDoc(21), db::FreeBlock());
}

TEST_F(FreeMapTest, ClearCandidateWithAnOwnerIsSkippedAndStaysClear) {
  MakeDoc(20);
  ASSERT_EQ(Free(10), MapStatus::kOk);
  ASSERT_EQ(Free(12), MapStatus::kOk);
  ASSERT_EQ(doc_.Write(12, TextBlock(12)), kOk);  // taken behind the map's back
  uint16_t got = 0;
  ASSERT_EQ(Take(5, got), MapStatus::kOk);
  EXPECT_EQ(got, 21);
  EXPECT_FALSE(db::MapBitInUse(ReadDoc(10), 12));
  EXPECT_EQ(db::GetGroupEntry(dir_rec_, 1), (GroupEntry{10, 1}));
}

// Start group from n, then the other groups from index 1, then the start group
// again from index 1.
TEST_F(FreeMapTest, TakeSearchesForwardThenWrapsThroughTheGroups) {
  MakeDoc(2100);                          // groups 1..3
  ASSERT_EQ(Free(100), MapStatus::kOk);   // map of group 1
  ASSERT_EQ(Free(300), MapStatus::kOk);   // free, below the start
  ASSERT_EQ(Free(1100), MapStatus::kOk);  // map of group 2
  ASSERT_EQ(Free(1500), MapStatus::kOk);  // free in group 2
  ASSERT_EQ(Free(900), MapStatus::kOk);   // free, above the start

  struct Step {
    uint16_t from;
    uint16_t expect;
  } steps[] = {{600, 900}, {600, 1500}, {600, 300}, {600, 2101}};
  for (const Step& s : steps) {
    uint16_t got = 0;
    ASSERT_EQ(Take(s.from, got), MapStatus::kOk);
    EXPECT_EQ(got, s.expect) << "from " << s.from;
  }
  EXPECT_EQ(last_, 2101);
}

TEST_F(FreeMapTest, DirectoryThatIsNotYetADirectoryReadsAsEmptyGroups) {
  MakeDoc(20);
  Block junk{};
  junk.fill(0x07);
  ASSERT_EQ(doc_.Write(4, junk), kOk);
  dir_rec_.fill(0);
  ASSERT_EQ(db::ReadDirectory(doc_, dir_rec_), MapStatus::kOk);
  for (unsigned g = 1; g <= db::kGroups; ++g)
    EXPECT_EQ(db::GetGroupEntry(dir_rec_, g), GroupEntry{});
  EXPECT_EQ(dir_rec_[200], 0x07);  // the rest is left as read
}

TEST_F(FreeMapTest, RecordsOutsideTheMapAreNeitherFreedNorTaken) {
  MakeDoc(20);
  const std::vector<Block> before = Snapshot();
  for (uint16_t n : {0, 1, 4, 32769, 65535}) {
    EXPECT_EQ(Free(n), MapStatus::kNotCovered) << n;
  }
  char other = 'X';
  uint16_t n = 7;
  EXPECT_EQ(FreeMap(other, doc_, dir_rec_, n, last_), MapStatus::kOk);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(dir_rec_, db::EmptyDirectory());
}

// The map covers 32768 records: when none is free up to the limit, "S"
// changes nothing. Sparse DOC.KV0 with a header that says it is that long.
TEST_F(FreeMapTest, TakeAtTheEndOfTheCoverFailsAndChangesNothing) {
  struct Case {
    uint16_t last;
    uint16_t highest;
    MapStatus status;
    uint16_t got;
  } cases[] = {
      {32766, 32766, MapStatus::kFull, 0},   {32765, 32766, MapStatus::kOk, 32766},
      {32767, 32768, MapStatus::kOk, 32768}, {32768, 32768, MapStatus::kFull, 0},
      {40000, 32768, MapStatus::kFull, 0},  // header beyond the cover
      {65535, 65535, MapStatus::kFull, 0},
  };
  for (const Case& c : cases) {
    MakeDoc(20);
    ASSERT_EQ(doc_.Write(c.last, TextBlock(c.last)), kOk);
    const Block dir_before = dir_rec_;
    const std::optional<uint32_t> size_before = doc_.SizeInRecords();
    last_ = c.last;
    uint16_t got = 0;
    EXPECT_EQ(Take(9, got, c.highest), c.status) << c.last;
    if (c.status == MapStatus::kFull) {
      EXPECT_EQ(got, 9);
      EXPECT_EQ(last_, c.last);
      EXPECT_EQ(doc_.SizeInRecords(), size_before);
      EXPECT_EQ(dir_rec_, dir_before);
    } else {
      EXPECT_EQ(got, c.got);
      EXPECT_EQ(last_, c.got);
    }
    ASSERT_EQ(doc_.Close(), kOk);
  }
  EXPECT_FALSE(ErrorFlag());
}

// A free record above the caller's limit is not handed out.
TEST_F(FreeMapTest, FreeRecordAboveTheLimitIsPassedOver) {
  MakeDoc(20);
  ASSERT_EQ(doc_.Write(32767, TextBlock(32767)), kOk);
  last_ = 32767;
  ASSERT_EQ(Free(32000), MapStatus::kOk);  // map of group 32
  ASSERT_EQ(Free(32767), MapStatus::kOk);
  uint16_t got = 0;
  EXPECT_EQ(Take(32001, got, db::kHighestDocumentNumber), MapStatus::kFull);
  ASSERT_EQ(Take(32001, got, db::kMapCoverage), MapStatus::kOk);
  EXPECT_EQ(got, 32767);
}

// Whatever the directory holds, the map works within its 32 entries and
// 1024 bits and never touches records 0..4.
TEST_F(FreeMapTest, DamagedGroupEntriesDoNotReachAdministrationRecords) {
  MakeDoc(20);
  const std::vector<Block> before = Snapshot();
  for (uint16_t map_record : {1, 4, 40000}) {
    db::SetGroupEntry(dir_rec_, 1, GroupEntry{map_record, 1});
    uint16_t got = 0;
    ASSERT_EQ(Take(5, got), MapStatus::kOk);  // skipped, file grows
    EXPECT_EQ(got, last_);
    ResetRunState();
    EXPECT_EQ(Free(7), MapStatus::kError) << map_record;
    EXPECT_TRUE(ErrorFlag());
  }
  EXPECT_NE(console_.output().find("Schreib/Lesefehler auf Datei: A:DOC.KV0  16\r\n"),
            std::string::npos);
  const std::vector<Block> after = Snapshot();
  ASSERT_GT(after.size(), before.size());
  for (uint32_t r = 0; r < before.size(); ++r) EXPECT_EQ(after[r], before[r]) << r;
}

TEST_F(FreeMapTest, FreeingTwiceKeepsTheCount) {
  MakeDoc(20);
  ASSERT_EQ(Free(10), MapStatus::kOk);
  ASSERT_EQ(Free(11), MapStatus::kOk);
  ASSERT_EQ(Free(11), MapStatus::kOk);
  ASSERT_EQ(Free(10), MapStatus::kOk);  // the map block itself stays a map
  EXPECT_EQ(db::MapFreeCount(ReadDoc(10)), 1);
  EXPECT_EQ(ReadDoc(10)[db::kTypeAt], db::kTypeMap);
}

TEST_F(FreeMapTest, FailingStepsAreReportedAndStopTheOperation) {
  MakeDoc(20);
  ASSERT_EQ(Free(10), MapStatus::kOk);
  ASSERT_EQ(Free(12), MapStatus::kOk);
  ClearFaults();
  ArmFault(FileStep::kRead, 2, kReadFailed);  // the candidate block
  uint16_t got = 0;
  EXPECT_EQ(Take(5, got), MapStatus::kError);
  EXPECT_TRUE(ErrorFlag());
  EXPECT_FALSE(db::MapBitInUse(ReadDoc(10), 12));
  EXPECT_EQ(console_.output().rfind("Schreib/Lesefehler auf Datei: A:DOC.KV0   2\r\n"
                                    "Notieren Sie die Fehlermeldung\r\n",
                                    0),
            0u);
}

}  // namespace
}  // namespace kv::test
