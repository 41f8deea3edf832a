/*
 * Checks how pending entries are laid out in the 512-byte records of ACCESS.KV0 and how they are
 * read back. Entries count from 1, take 8 bytes each and fill records from record 1 on, 64 to a
 * record, so entry 65 opens record 2. The tests append through an open handle, then compare raw
 * bytes from the host file or walk the list backwards under armed read faults.
 */
#include "db/pending_list.h"

#include "db/database.h"
#include "tests/db/db_fixture.h"

namespace kv::test {
namespace {

using db::PendingEntry;

class PendingListTest : public DbDirTest {};

TEST_F(PendingListTest, EntrySixtyFiveStartsAZeroFilledSecondRecord) {
  RecordFile access;
  ASSERT_EQ(access.Create("A:ACCESS.KV0", 512), kOk);
  db::AccessRecord junk{};
  junk.fill(0xEE);
  // With 0xEE already in record 2, the zeros expected after entry 65 can only come from the
  // append, not from a record that was empty before.
  ASSERT_EQ(access.Write(2, junk), kOk);  // left over from an earlier list
  for (uint16_t k = 1; k <= 65; ++k) {
    ASSERT_TRUE(db::AppendPendingEntry(access, k,
                                       PendingEntry{static_cast<uint16_t>(k + 4), 0, k, 'A', 'U'}));
  }
  ASSERT_EQ(access.Close(), kOk);

  const db::AccessRecord r1 = Access(1);
  EXPECT_EQ(db::DecodePendingEntry(r1, 0), (PendingEntry{5, 0, 1, 'A', 'U'}));
  EXPECT_EQ(db::DecodePendingEntry(r1, 63 * 8), (PendingEntry{68, 0, 64, 'A', 'U'}));
  db::AccessRecord r2 = Access(2);
  EXPECT_EQ(db::DecodePendingEntry(r2, 0), (PendingEntry{69, 0, 65, 'A', 'U'}));
  // Numbers are stored low byte first: 69 is k + 4 and 65 is the serial k.
  const uint8_t expect_start[8] = {69, 0, 0, 0, 65, 0, 'A', 'U'};
  EXPECT_TRUE(std::equal(expect_start, expect_start + 8, r2.begin()));
  EXPECT_TRUE(std::all_of(r2.begin() + 8, r2.end(), [](uint8_t b) { return b == 0; }));

  // Rewriting the first entry of a record keeps the others.
  ASSERT_EQ(access.Open("A:ACCESS.KV0", 512), kOk);
  ASSERT_TRUE(db::RewritePendingEntry(access, 1, PendingEntry{5, 9, 1, 'C', 'U'}));
  PendingEntry back;
  ASSERT_TRUE(db::ReadPendingEntry(access, 2, back));
  EXPECT_EQ(back, (PendingEntry{6, 0, 2, 'A', 'U'}));
  ASSERT_TRUE(db::ReadPendingEntry(access, 1, back));
  EXPECT_EQ(back, (PendingEntry{5, 9, 1, 'C', 'U'}));
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(PendingListTest, HeaderFieldsAndStationRows) {
  db::AccessRecord h = db::PreparedAccessHeader();
  EXPECT_EQ(db::PendingCount(h), 0);
  EXPECT_EQ(db::TermLast(h), 4);
  EXPECT_EQ(db::DocLast(h), 4);
  db::SetStationRow(h, 0, db::StationRow{5, 5, 1});
  // A station row takes 5 bytes from offset 12 on: row 7 starts at 12 + 7 * 5 = 47, with two
  // numbers low byte first and a single byte at 51.
  db::SetStationRow(h, 7, db::StationRow{0x1234, 0x5678, 3});
  EXPECT_EQ(h[12], 5);
  EXPECT_EQ(h[14], 5);
  EXPECT_EQ(h[16], 1);
  EXPECT_EQ(h[47], 0x34);
  EXPECT_EQ(h[48], 0x12);
  EXPECT_EQ(h[51], 3);
  EXPECT_EQ(db::GetStationRow(h, 7), (db::StationRow{0x1234, 0x5678, 3}));
}

// 70 entries over two list records: the walk gives the newest first, reads
// each record once, stops at its limit, and leaves an entry it could not read
// among those that wait.
TEST_F(PendingListTest, NewestFirstWalk) {
  RecordFile access;
  ASSERT_EQ(access.Create("A:ACCESS.KV0", 512), kOk);
  for (uint16_t k = 1; k <= 70; ++k) {
    ASSERT_TRUE(db::AppendPendingEntry(access, k,
                                       PendingEntry{static_cast<uint16_t>(k + 4), 0, k, 'A', 'U'}));
  }
  struct Case {
    size_t most;
    uint32_t failing_read;  // 0: none
    std::vector<uint16_t> serials;
    uint16_t left;
  } cases[] = {
      {128, 0, {}, 0},
      {3, 0, {70, 69, 68}, 67},
      {128, 2, {70, 69, 68, 67, 66, 65}, 64},
  };
  for (Case& c : cases) {
    // An empty list stands for the full countdown from 70 to 1.
    if (c.serials.empty()) {
      for (uint16_t k = 70; k >= 1; --k) c.serials.push_back(k);
    }
    ClearErrorFlag();
    // The read counts expected below are per case, so the counter has to start anew here, before
    // the fault is armed.
    ClearFaults();
    if (c.failing_read != 0) ArmFault(FileStep::kRead, c.failing_read, kReadFailed);
    db::NewestFirst walk(access, 70, c.most);
    std::vector<uint16_t> serials;
    PendingEntry e;
    while (walk.Next(e)) {
      EXPECT_EQ(walk.k(), e.serial);
      serials.push_back(e.serial);
    }
    EXPECT_EQ(serials, c.serials) << c.most << " " << c.failing_read;
    // Entries not given out are the ones left: 70 - 3 = 67 at the limit, and 64 when record 1
    // cannot be read after 70 to 65 came from record 2. The failed read still counts as the
    // second.
    EXPECT_EQ(walk.left(), c.left);
    EXPECT_EQ(ErrorFlag(), c.failing_read != 0);
    EXPECT_EQ(StepCount(FileStep::kRead), c.failing_read != 0 ? 2u : c.most == 3 ? 1u : 2u);
  }
}

}  // namespace
}  // namespace kv::test
