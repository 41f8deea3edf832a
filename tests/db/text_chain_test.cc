// Text chains: the reader's one loop guard and damage report, and the TERM.KV0
// writer's block filling, DUMMY1.KV0 copies and order of writes.
#include "db/text_chain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

namespace kv::test {
namespace {

constexpr const char* kTerm = "A:TERM.KV0";
constexpr const char* kDamageReport =
    "Schreib/Lesefehler auf Datei: A:TERM.KV0  16\r\n"
    "Notieren Sie die Fehlermeldung\r\n"
    "und dr\201cken Sie RETURN";

// A block of document 9 holding `c` once, then naming `next`.
db::Block Linked(uint16_t sequence, uint16_t next, char c) {
  db::Block b{};
  db::EncodeBlockHeader(b, db::TextBlockHeader(sequence, next, 9));
  std::ranges::fill(db::BlockText(b), db::kTextEnd);
  db::BlockText(b)[0] = static_cast<uint8_t>(c);
  return b;
}

class TextChainTest : public DbDirTest {
 protected:
  // TERM.KV0 with records 5..9 linked as `nexts` says (record 5 + i names
  // nexts[i]), block 5 + i holding the letter 'a' + i.
  void WriteChain(const std::vector<uint16_t>& nexts) {
    ASSERT_EQ(term_.Create(kTerm, 256), kOk);
    for (uint16_t r = 0; r < 5; ++r) ASSERT_EQ(term_.Write(r, db::Block{}), kOk);
    for (size_t i = 0; i < nexts.size(); ++i) {
      ASSERT_EQ(term_.Write(static_cast<uint32_t>(5 + i),
                            Linked(static_cast<uint16_t>(i + 1), nexts[i], char('a' + i))),
                kOk);
    }
  }
  // The letters of the blocks the reader gives from `first`.
  std::string Walk(db::ChainReader& chain, uint16_t first) {
    std::string letters;
    chain.Start(first);
    while (chain.Next()) letters += static_cast<char>(chain.text()[0]);
    return letters;
  }

  RecordFile term_;
};

TEST_F(TextChainTest, ReaderFollowsAChainAndReportsEveryDamageOnce) {
  struct Case {
    const char* what;
    std::vector<uint16_t> nexts;
    std::string letters;  // blocks read before the chain ends
    std::string report;
  } cases[] = {
      {"three blocks", {6, 7, 0}, "abc", ""},
      {"in order of need, not of records", {7, 0, 6}, "acb", ""},
      {"a block naming itself", {6, 6}, "ab", kDamageReport},
      {"a loop back to the first block", {6, 7, 5}, "abc", kDamageReport},
      {"an administration record", {6, 3}, "ab", kDamageReport},
      {"a record past the end of the file",
       {6, 40},
       "ab",
       "Schreib/Lesefehler auf Datei: A:TERM.KV0   1\r\n"
       "Notieren Sie die Fehlermeldung\r\n"
       "und dr\201cken Sie RETURN"},
  };
  for (const Case& c : cases) {
    ClearErrorFlag();
    console_.ClearOutput();
    WriteChain(c.nexts);
    db::ChainReader chain(term_);
    EXPECT_EQ(Walk(chain, 5), c.letters) << c.what;
    EXPECT_EQ(chain.failed(), !c.report.empty()) << c.what;
    EXPECT_EQ(ErrorFlag(), !c.report.empty()) << c.what;
    EXPECT_EQ(console_.output(), c.report) << c.what;
    ASSERT_EQ(term_.Close(), kOk);
  }
}

// The marks of one text do not stay for the next: the same records read
// again, from the same reader, are no loop.
TEST_F(TextChainTest, EachTextStartsWithNoRecordVisited) {
  WriteChain({6, 7, 0});
  db::ChainReader chain(term_);
  EXPECT_EQ(Walk(chain, 5), "abc");
  EXPECT_EQ(Walk(chain, 6), "bc");
  chain.StartAt(5, Linked(1, 7, 'x'));
  EXPECT_EQ(chain.text()[0], 'x');
  ASSERT_TRUE(chain.Next());
  EXPECT_EQ(chain.text()[0], 'c');
  EXPECT_FALSE(chain.Next());
  EXPECT_EQ(Walk(chain, 0), "");
  EXPECT_FALSE(ErrorFlag());
}

class TermWriterTest : public DbDirTest {
 protected:
  void SetUp() override {
    DbDirTest::SetUp();
    for (const char* name : {kTerm, "A:DUMMY1.KV0"}) {
      RecordFile f;
      ASSERT_EQ(f.Create(name, 256), kOk);
      ASSERT_EQ(f.Close(), kOk);
    }
    ASSERT_EQ(term_.Open(kTerm, 256), kOk);
    ASSERT_EQ(dummy_.Open("A:DUMMY1.KV0", 256), kOk);
  }
  void TearDown() override {
    term_.Close();
    dummy_.Close();
    DbDirTest::TearDown();
  }
  db::Block TermBlock(uint32_t r) {
    db::Block b{};
    term_.Read(r, b);
    return b;
  }
  db::Block DummyBlock(uint32_t r) {
    db::Block b{};
    dummy_.Read(r, b);
    return b;
  }

  RecordFile term_, dummy_;
  db::AccessRecord header_ = db::PreparedAccessHeader();
};

// A text of three blocks from record 62 on (so 63 is the second block) under
// both rules: the blocks, their links and where the copies go; with the
// menu's rule too the last block's copy is made before the registration.
TEST_F(TermWriterTest, BlocksLinksAndCopies) {
  for (const db::DummyCopy copy : {db::DummyCopy::kMenuBlocks, db::DummyCopy::kEveryBlock}) {
    db::SetTermLast(header_, 62);
    db::Block first{};
    db::EncodeBlockHeader(first, db::TextBlockHeader(1, 0, 17));
    db::TermChainWriter writer(db::TermFiles{term_, dummy_, header_}, 62, first, copy, false);
    const std::string text(2 * db::kTextCapacity + 3, 'q');
    ASSERT_TRUE(writer.Append(text));
    bool last_copied_at_registration = true;
    ASSERT_TRUE(writer.Finish([&] {
      last_copied_at_registration = DummyBlock(64) == TermBlock(64);
      return true;
    }));
    EXPECT_EQ(db::TermLast(header_), 64);
    const uint16_t nexts[] = {63, 64, 0};
    for (uint16_t i = 0; i < 3; ++i) {
      const db::Block b = TermBlock(62 + i);
      EXPECT_EQ(db::DecodeBlockHeader(b), db::TextBlockHeader(i + 1, nexts[i], 17)) << i;
      const size_t used = i < 2 ? db::kTextCapacity : 3;
      EXPECT_EQ(db::BlockText(b)[used - 1], 'q');
      if (used < db::kTextCapacity) {
        EXPECT_EQ(db::BlockText(b)[used], db::kTextEnd);
      }
    }
    const bool every = copy == db::DummyCopy::kEveryBlock;
    EXPECT_EQ(DummyBlock(62) == TermBlock(62), every);
    EXPECT_EQ(DummyBlock(63), TermBlock(63));
    EXPECT_EQ(DummyBlock(64), TermBlock(64));
    EXPECT_TRUE(last_copied_at_registration);
    EXPECT_FALSE(ErrorFlag());
  }
}

// Held back, the first block goes out after all the others: a failure before
// it leaves the text's first record as it was, so no chain reaches the new
// blocks. TERM.KV0 out of record numbers is reported as a full disk.
TEST_F(TermWriterTest, HeldFirstBlockAndNoRecordLeft) {
  db::Block old = Linked(1, 0, 't');
  ASSERT_EQ(term_.Write(5, old), kOk);
  db::SetTermLast(header_, 5);
  ArmFault(FileStep::kWrite, 3, kWriteFailed);  // second block to both files, then the first
  db::TermChainWriter writer(db::TermFiles{term_, dummy_, header_}, 5, old,
                             db::DummyCopy::kEveryBlock, true);
  ASSERT_TRUE(writer.Append(std::string(db::kTextCapacity + 1, 'n')));
  bool registered = false;
  EXPECT_FALSE(writer.Finish([&] { return registered = true; }));
  EXPECT_FALSE(registered);
  EXPECT_EQ(TermBlock(5), old);
  EXPECT_EQ(db::DecodeBlockHeader(TermBlock(6)), db::TextBlockHeader(2, 0, 9));
  ClearFaults();

  ClearErrorFlag();
  console_.ClearOutput();
  db::SetTermLast(header_, 0xFFFF);
  db::TermChainWriter full(db::TermFiles{term_, dummy_, header_}, 7, old,
                           db::DummyCopy::kMenuBlocks, false);
  EXPECT_FALSE(full.Append(std::string(db::kTextCapacity + 1, 'n')));
  EXPECT_EQ(console_.output(),
            "Schreib/Lesefehler auf Datei: A:TERM.KV0   3\r\n"
            "Notieren Sie die Fehlermeldung\r\n"
            "und dr\201cken Sie RETURN");
}

}  // namespace
}  // namespace kv::test
