// The index block format: encoders against the layout, and the checked
// decoders on damaged blocks.
#include "db/index_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv::test {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// A leaf with HAUS (documents 5, 12), then a main-word entry AUTO -> WAGEN.
IndexBlock GoodLeaf() {
  // Each header here takes 12 bytes: a length byte, the four-letter key and seven more. HAUS
  // therefore has its payload at 12 to 15, AUTO starts at 16 and has its payload at 28 to 33,
  // which makes the used length 34. Document numbers stand high byte first.
  IndexBlock b;
  InitBlock(b, 7, kBlockLeaf, 0);
  PutLeafHeader(b, 0, Bytes("HAUS"), kEntryDocuments, 2, kLinkLast, 4);
  std::span<uint8_t> d = BlockData(b);
  d[12] = 0;
  d[13] = 5;
  d[14] = 0;
  d[15] = 12;
  PutLeafHeader(b, 16, Bytes("AUTO"), kEntryMainWord, 1, kLinkLast, 6);
  d[28] = 5;
  std::copy_n("WAGEN", 5, d.begin() + 29);
  SetBlockUsedLength(b, 34);
  return b;
}

TEST(IndexFormatTest, LeafEntriesDecodeAsWritten) {
  const IndexBlock b = GoodLeaf();
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[2], 34);
  EXPECT_EQ(b[4], kBlockLeaf);
  EXPECT_TRUE(BlockHeaderValid(b));
  LeafEntryCursor c(b);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(std::string(c.entry().key.begin(), c.entry().key.end()), "HAUS");
  EXPECT_EQ(c.entry().count, 2);
  ASSERT_EQ(c.entry().payload.size(), 4u);
  EXPECT_EQ(PostingAt(c.entry().payload, 1), 12);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.entry().type, kEntryMainWord);
  PayloadWordCursor w(c.entry().payload);
  ASSERT_TRUE(w.Next());
  EXPECT_EQ(std::string(w.word().begin(), w.word().end()), "WAGEN");
  EXPECT_FALSE(w.Next());
  EXPECT_FALSE(w.damaged());
  EXPECT_FALSE(c.Next());
  EXPECT_FALSE(c.damaged());
}

TEST(IndexFormatTest, DamagedLeafBlocksAreToldApart) {
  struct Case {
    const char* what;
    std::function<void(IndexBlock&)> damage;
  };
  // The patched offsets follow from GoodLeaf: 0 and 16 are key lengths, 5 a type, 9 a LINK, 11 and
  // 27 payload lengths. If the layout there changes, these must move with it.
  const std::vector<Case> cases = {
      {"used length beyond the data area", [](IndexBlock& b) { SetBlockUsedLength(b, 501); }},
      {"used length cuts an entry", [](IndexBlock& b) { SetBlockUsedLength(b, 30); }},
      {"key length 1", [](IndexBlock& b) { BlockData(b)[0] = 1; }},
      {"key length 21", [](IndexBlock& b) { BlockData(b)[0] = 21; }},
      {"key length past the block", [](IndexBlock& b) { BlockData(b)[16] = 200; }},
      {"unknown entry type", [](IndexBlock& b) { BlockData(b)[5] = 1; }},
      {"unknown LINK", [](IndexBlock& b) { BlockData(b)[9] = 1; }},
      {"odd document payload", [](IndexBlock& b) { BlockData(b)[11] = 3; }},
      {"payload past the used length", [](IndexBlock& b) { BlockData(b)[27] = 40; }},
  };
  for (const Case& c : cases) {
    IndexBlock b = GoodLeaf();
    c.damage(b);
    LeafEntryCursor cursor(b);
    // Next() returns false both at the end and at damage, so the walk runs until it stops and
    // damaged() tells which it was.
    while (cursor.Next()) {
    }
    EXPECT_TRUE(cursor.damaged()) << c.what;
  }
  IndexBlock b = GoodLeaf();
  b[kBlockLevelOffset] = 1;
  EXPECT_FALSE(BlockHeaderValid(b)) << "a leaf has level 0";
  b = GoodLeaf();
  b[kBlockTypeOffset] = 5;
  EXPECT_FALSE(BlockHeaderValid(b));
}

TEST(IndexFormatTest, PayloadWordsAndIndexEntriesAreChecked) {
  // The second word claims 4 bytes where only K and F are left.
  const uint8_t words[] = {5, 'W', 'A', 'G', 'E', 'N', 4, 'K', 'F'};
  PayloadWordCursor w(words);
  EXPECT_TRUE(w.Next());
  EXPECT_FALSE(w.Next());
  EXPECT_TRUE(w.damaged());

  IndexBlock b;
  InitBlock(b, 9, kBlockRoot, 1);
  // An index entry is a length byte, the key and a two-byte child, high byte first: 1 + 4 + 2 = 7.
  // ZAUN thus starts at 7 with its child at 12 and 13, and a used length of 13 loses the child's
  // low byte.
  PutIndexEntry(b, 0, Bytes("HAUS"), 3);
  PutIndexEntry(b, 7, Bytes("ZAUN"), 0x1234);
  SetBlockUsedLength(b, 14);
  EXPECT_EQ(BlockData(b)[12], 0x12);
  EXPECT_EQ(BlockData(b)[13], 0x34);
  IndexEntryCursor c(b);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.entry().child, 3);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.entry().child, 0x1234);
  EXPECT_FALSE(c.Next());
  EXPECT_FALSE(c.damaged());
  SetBlockUsedLength(b, 13);  // cuts the second entry
  IndexEntryCursor cut(b);
  EXPECT_TRUE(cut.Next());
  EXPECT_FALSE(cut.Next());
  EXPECT_TRUE(cut.damaged());
}

TEST(IndexFormatTest, UnfinishedHeaderAndKeyOrder) {
  IndexBlock b;
  // Filled with another value first, so that the loop proves the whole block is overwritten.
  b.fill(0xAA);
  InitUnfinishedHeader(b);
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i == kBlockTypeOffset ? 4 : 0) << i;
  // A key sorts before a longer one that it begins; otherwise the first differing byte decides, S
  // before T in HAUSE and HAUT.
  EXPECT_LT(CompareKeys(Bytes("HAUS"), Bytes("HAUSE")), 0);
  EXPECT_LT(CompareKeys(Bytes("HAUSE"), Bytes("HAUT")), 0);
  // As a signed char 0x81 would be -127 and sort below Z, which is 90; unsigned it is 129.
  EXPECT_GT(CompareKeys(Bytes("\x81"), Bytes("Z")), 0);  // unsigned bytes
  EXPECT_EQ(CompareKeys(Bytes("HAUS"), Bytes("HAUS")), 0);
}

}  // namespace
}  // namespace kv::test
