// What a database can still give to texts: free records in the map and up to
// record 32768, minus what the waiting texts take, and an update run's
// texts tried in the order the update copies them.
#include "db/room.h"

#include <vector>

#include "db/free_map.h"
#include "tests/db/db_fixture.h"

namespace kv::test {
namespace {

using db::Block;

TEST(RoomArithmeticTest, BlocksOfATextAndTheRecordsTheyTake) {
  struct Case {
    uint64_t bytes;
    uint32_t blocks;
  } cases[] = {{0, 1}, {1, 1}, {247, 1}, {248, 2}, {494, 2}, {495, 3}, {8093696, 32768}};
  for (const Case& c : cases) EXPECT_EQ(db::BlocksForText(c.bytes), c.blocks) << c.bytes;
  EXPECT_EQ(db::RecordsTaken(5, 3), 2u);
  EXPECT_EQ(db::RecordsTaken(1, 3), 0u);
  EXPECT_EQ(db::TextBytesIn(-2), 0u);
  EXPECT_EQ(db::TextBytesIn(3), 741u);
}

// DOC.KV0 ends at record 32768 (nothing to grow): document 5 owns 5, 6, 7;
// document 8 is new (its number record holds a free block) and its text
// waits in TERM.KV0 records 5 to 8, four blocks.
class RoomTest : public DbDirTest {
 protected:
  void SetUp() override {
    DbDirTest::SetUp();
    ASSERT_EQ(doc_.Create("A:DOC.KV0", 256), kOk);
    for (uint32_t r = 0; r < 4; ++r) ASSERT_EQ(doc_.Write(r, Block{}), kOk);
    ASSERT_EQ(doc_.Write(4, db::EmptyDirectory()), kOk);
    for (uint16_t r = 5; r <= 7; ++r) ASSERT_EQ(doc_.Write(r, Text(r == 7 ? 0 : r + 1, 5)), kOk);
    ASSERT_EQ(doc_.Write(8, db::FreeBlock()), kOk);
    ASSERT_EQ(doc_.Write(db::kMapCoverage, db::FreeBlock()), kOk);
    ASSERT_EQ(term_.Create("A:TERM.KV0", 256), kOk);
    for (uint16_t r = 5; r <= 8; ++r) ASSERT_EQ(term_.Write(r, Text(r == 8 ? 0 : r + 1, 8)), kOk);
    ASSERT_EQ(access_.Create("A:ACCESS.KV0", 512), kOk);
    header_ = db::PreparedAccessHeader();
    db::SetDocLast(header_, db::kMapCoverage);
    db::SetTermLast(header_, 8);
  }
  void TearDown() override {
    doc_.Close();
    term_.Close();
    access_.Close();
    DbDirTest::TearDown();
  }
  static Block Text(uint16_t next, uint16_t owner) {
    Block b{};
    db::EncodeBlockHeader(b, db::TextBlockHeader(1, next, owner));
    return b;
  }
  db::RoomFiles Files() { return db::RoomFiles{doc_, term_, access_}; }
  uint32_t Missing(std::vector<db::PendingEntry> entries) {
    uint32_t missing = 0;
    EXPECT_TRUE(db::RunRecordsMissing(Files(), header_, entries, missing));
    return missing;
  }

  RecordFile doc_, term_, access_;
  db::AccessRecord header_{};
  const db::PendingEntry removal_{5, 0, 1, db::kStatusDeleted, 'U'};
  const db::PendingEntry new_text_{8, 5, 2, db::kStatusNew, 'U'};
};

TEST_F(RoomTest, ClearMapBitsCountUpToTheLastRecordInUse) {
  db::DocRoom room;
  ASSERT_TRUE(room.Load(doc_, db::kMapCoverage));
  EXPECT_EQ(room.free(), 0);
  // Freeing 6 makes it the map block of group 1; 7 is then free.
  Block dir{};
  ASSERT_EQ(db::ReadDirectory(doc_, dir), db::MapStatus::kOk);
  ASSERT_EQ(db::FreeRecord(doc_, dir, 6), db::MapStatus::kOk);
  ASSERT_EQ(db::FreeRecord(doc_, dir, 7), db::MapStatus::kOk);
  ASSERT_EQ(db::WriteDirectory(doc_, dir), db::MapStatus::kOk);
  ASSERT_TRUE(room.Load(doc_, db::kMapCoverage));
  EXPECT_EQ(room.free(), 1);
  ASSERT_TRUE(room.Load(doc_, db::kMapCoverage - 10));
  EXPECT_EQ(room.free(), 11);
}

// The update takes the newest entry first. A removal copied before the new
// text gives back 5, 6 and 7, of which 5 becomes group 1's map block; copied
// after it, it gives nothing to it.
TEST_F(RoomTest, RunEntriesInTheirOrderWithWhatTheyGiveBack) {
  EXPECT_EQ(Missing({removal_, new_text_}), 1u);
  EXPECT_EQ(Missing({new_text_, removal_}), 3u);
  EXPECT_EQ(Missing({removal_}), 0u);
  db::SetDocLast(header_, db::kMapCoverage - 3);
  EXPECT_EQ(Missing({new_text_}), 0u);
}

TEST_F(RoomTest, WaitingTextsLeaveTheRoomForANewOne) {
  db::AccessRecord list{};
  db::EncodePendingEntry(list, 0, new_text_);
  db::EncodePendingEntry(list, 8, removal_);
  ASSERT_EQ(access_.Write(1, list), kOk);
  db::SetPendingCount(header_, 2);
  int64_t room = 0;
  ASSERT_TRUE(db::RoomForNewText(Files(), header_, 0, room));
  EXPECT_EQ(room, -3);  // removals are not counted on
  ASSERT_TRUE(db::RoomForNewText(Files(), header_, 8, room));
  EXPECT_EQ(room, 0);
  db::SetDocLast(header_, db::kMapCoverage - 5);
  ASSERT_TRUE(db::RoomForNewText(Files(), header_, 0, room));
  EXPECT_EQ(room, 2);
}

}  // namespace
}  // namespace kv::test
