// Reading a whole index file the way its readers do, with every structural
// rule checked: for the tests of the merge, of phase 4 and of whole runs.
#ifndef KV_TESTS_UPDATE_INDEX_CHECK_H_
#define KV_TESTS_UPDATE_INDEX_CHECK_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/index_format.h"

namespace kv::test {

struct DumpedEntry {
  std::string key;
  uint8_t type = 0;
  std::vector<uint16_t> documents;  // type 0
  std::vector<std::string> words;   // types 2 and 3
  bool operator==(const DumpedEntry&) const = default;
};

inline IndexBlock BlockOf(const std::string& bytes, size_t record) {
  IndexBlock b{};
  for (size_t i = 0; i < kIndexBlockSize; ++i) b[i] = static_cast<uint8_t>(bytes[record * 512 + i]);
  return b;
}

inline std::string KeyString(std::span<const uint8_t> k) {
  return std::string(reinterpret_cast<const char*>(k.data()), k.size());
}

// Checks the tree under `record` (level `level`): index keys are the first
// keys of their children, levels step down by one, and the leaves reached are
// collected.
inline void CheckSubtree(const std::string& bytes, uint16_t record, int level,
                         std::set<uint16_t>& leaves, std::string* first_key) {
  const size_t records = bytes.size() / kIndexBlockSize;
  ASSERT_LT(record, records);
  const IndexBlock b = BlockOf(bytes, record);
  ASSERT_TRUE(BlockHeaderValid(b)) << "record " << record;
  ASSERT_EQ(BlockOwnRecord(b), record);
  if (level == 0) {
    ASSERT_EQ(BlockType(b), kBlockLeaf) << "record " << record;
    LeafEntryCursor c(b);
    ASSERT_TRUE(c.Next()) << "empty leaf " << record;
    if (first_key) *first_key = KeyString(c.entry().key);
    leaves.insert(record);
    return;
  }
  ASSERT_EQ(BlockLevel(b), level) << "record " << record;
  IndexEntryCursor c(b);
  bool first = true;
  while (c.Next()) {
    std::string child_first;
    CheckSubtree(bytes, c.entry().child, level - 1, leaves, &child_first);
    EXPECT_EQ(child_first, KeyString(c.entry().key)) << "index entry in record " << record;
    if (first && first_key) *first_key = child_first;
    first = false;
  }
  ASSERT_FALSE(c.damaged()) << "record " << record;
}

// All entries of the index in `bytes` (a whole INV.KV0 / NEWINV.KV0), in file
// order, after checking: record 0 is the root's copy, the root is the last
// record, every leaf hangs in the tree, continuation blocks follow their
// entry with the running COUNT, keys ascend.
inline std::vector<DumpedEntry> DumpIndex(const std::string& bytes) {
  std::vector<DumpedEntry> out;
  EXPECT_EQ(bytes.size() % kIndexBlockSize, 0u);
  const size_t records = bytes.size() / kIndexBlockSize;
  EXPECT_GE(records, 2u);
  if (records < 2) return out;
  const IndexBlock root_copy = BlockOf(bytes, 0);
  const IndexBlock root = BlockOf(bytes, records - 1);
  EXPECT_EQ(root_copy, root) << "record 0 is not the root's copy";
  EXPECT_EQ(BlockType(root), kBlockRoot);
  EXPECT_EQ(BlockOwnRecord(root), records - 1);
  std::set<uint16_t> in_tree;
  if (BlockUsedLength(root) > 0) {
    CheckSubtree(bytes, static_cast<uint16_t>(records - 1), BlockLevel(root), in_tree, nullptr);
  }
  std::set<uint16_t> scanned;
  std::string last_key;
  for (size_t r = 1; r + 1 < records; ++r) {
    const IndexBlock b = BlockOf(bytes, r);
    EXPECT_TRUE(BlockHeaderValid(b)) << "record " << r;
    EXPECT_EQ(BlockOwnRecord(b), r);
    EXPECT_NE(BlockType(b), kBlockRoot) << "root before the end, record " << r;
    if (BlockType(b) != kBlockLeaf) continue;
    scanned.insert(static_cast<uint16_t>(r));
    LeafEntryCursor c(b);
    while (c.Next()) {
      LeafEntry e = c.entry();
      DumpedEntry d{KeyString(e.key), e.type, {}, {}};
      EXPECT_TRUE(last_key.empty() || last_key < d.key ||
                  (last_key == d.key && !out.empty() && out.back().type == kEntryDocuments &&
                   d.type != kEntryDocuments))
          << "key order at " << d.key;
      last_key = d.key;
      size_t next = r + 1;
      IndexBlock cont{};  // the continuation block `e` points into
      size_t portion_block_used = BlockUsedLength(b);
      for (;;) {
        if (e.type == kEntryDocuments) {
          for (size_t i = 0; i < e.payload.size() / 2; ++i) {
            d.documents.push_back(PostingAt(e.payload, i));
          }
          EXPECT_EQ(e.count, d.documents.size()) << d.key;
        } else {
          PayloadWordCursor w(e.payload);
          while (w.Next()) d.words.push_back(KeyString(w.word()));
          EXPECT_FALSE(w.damaged());
          EXPECT_EQ(e.count, d.words.size()) << d.key;
        }
        if (e.link == kLinkLast) break;
        EXPECT_EQ(e.offset + e.size, portion_block_used) << "a continued entry ends its block";
        EXPECT_LT(next, records);
        if (next >= records) break;
        cont = BlockOf(bytes, next++);
        EXPECT_EQ(BlockType(cont), kBlockContinuation) << "record " << next - 1;
        const std::optional<LeafEntry> ce = DecodeLeafEntry(cont, 0);
        EXPECT_TRUE(ce.has_value());
        if (!ce) break;
        EXPECT_EQ(ce->size, BlockUsedLength(cont));
        EXPECT_EQ(KeyString(ce->key), d.key);
        EXPECT_EQ(ce->type, d.type);
        e = *ce;
        portion_block_used = BlockUsedLength(cont);
      }
      for (size_t i = 1; i < d.documents.size(); ++i) {
        EXPECT_LT(d.documents[i - 1], d.documents[i]) << d.key;
      }
      out.push_back(d);
    }
    EXPECT_FALSE(c.damaged()) << "record " << r;
  }
  EXPECT_EQ(scanned, in_tree) << "leaves outside the tree";
  return out;
}

// The document entries only: word -> documents.
inline std::map<std::string, std::vector<uint16_t>> Postings(const std::vector<DumpedEntry>& es) {
  std::map<std::string, std::vector<uint16_t>> m;
  for (const DumpedEntry& e : es) {
    if (e.type == kEntryDocuments) m[e.key] = e.documents;
  }
  return m;
}

}  // namespace kv::test

#endif  // KV_TESTS_UPDATE_INDEX_CHECK_H_
