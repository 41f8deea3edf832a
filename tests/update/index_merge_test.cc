// Phase 3: the merge of the old index with the sorted word file, and the
// block writer's layout of NEWINV.KV0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"
#include "tests/update/index_check.h"
#include "update/block_writer.h"
#include "update/phase3.h"
#include "update/run_state.h"
#include "update/syntab_format.h"
#include "update/word_record.h"

namespace kv::test {
namespace {

using test::DumpedEntry;
using Records = std::vector<WordRecord>;

WordRecord A(std::string_view w, int16_t doc) { return WordRecord::Make(w, doc, kKindAdded); }
WordRecord D(std::string_view w, int16_t doc) { return WordRecord::Make(w, doc, kKindRemoved); }
WordRecord M(std::string_view w, int16_t group) {
  return WordRecord::Make(w, group, kKindMainWord);
}
WordRecord S(std::string_view w, int16_t group) { return WordRecord::Make(w, group, kKindMember); }

std::span<const uint8_t> Bytes(std::string_view s) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// A key of exactly 20 characters, distinct per i, ascending with i.
std::string LongKey(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "K%019d", i);
  return buf;
}

DumpedEntry Docs(std::string key, std::vector<uint16_t> docs) {
  return DumpedEntry{std::move(key), kEntryDocuments, std::move(docs), {}};
}
DumpedEntry Syn(std::string key, uint8_t type, std::vector<std::string> words) {
  return DumpedEntry{std::move(key), type, {}, std::move(words)};
}

class MergeTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  void TearDown() override { SetConsole(nullptr); }

  // The sorted word file as phase 2 leaves it.
  void WriteWords(const Records& records) {
    RecordFile f;
    ASSERT_EQ(f.Create("A:KEYWORDS.KV0", kWordRecordSize), kOk);
    uint32_t n = 0;
    for (const WordRecord& r : records) ASSERT_EQ(f.Write(n++, r.bytes), kOk);
    ASSERT_EQ(f.Write(n, WordRecord::End().bytes), kOk);
    ASSERT_EQ(f.Close(), kOk);
  }

  // SYNTAB.KV0 with groups {main, members...}, records from 1.
  void WriteSyntab(const std::vector<std::vector<std::string>>& groups) {
    RecordFile f;
    ASSERT_EQ(f.Create("A:SYNTAB.KV0", kSyntabRecordSize), kOk);
    uint16_t n = 1;
    for (const auto& g : groups) {
      const uint16_t main = n;
      for (size_t i = 0; i < g.size(); ++i) {
        SyntabRecord r;
        r.set_word(Bytes(g[i]));
        r.set_main_record(main);
        r.set_kind(i == 0 ? kSynMain : kSynMember);
        r.set_count(static_cast<uint16_t>(i == 0 ? g.size() - 1 : i));
        ASSERT_EQ(f.Write(n++, r.bytes), kOk);
      }
    }
    ASSERT_EQ(f.Close(), kOk);
  }

  bool Merge() {
    UpdateRun run;
    run.disk.Select('A');
    return RunPhase3(run);
  }

  std::string NewIndex() { return test::ReadFileBytes(dir_.Path("A/NEWINV.KV0")); }

  // Runs phase 3 and makes its result the old index of the next merge.
  void BuildOldIndex(const Records& records) {
    WriteWords(records);
    ASSERT_TRUE(Merge());
    ASSERT_EQ(std::rename(dir_.Path("A/NEWINV.KV0").c_str(), dir_.Path("A/INV.KV0").c_str()), 0);
    console_.ClearOutput();
  }

  StringConsole console_;
};

std::string Hex(const std::string& bytes, size_t from, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = from; i < from + n && i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<uint8_t>(bytes[i]));
    s += buf;
  }
  return s;
}

TEST_F(MergeTest, EmptyIndexIsARootInRecordOneAndItsCopy) {
  WriteWords({});
  EXPECT_TRUE(Merge());
  const std::string inv = NewIndex();
  ASSERT_EQ(inv.size(), 2u * 512);
  const std::string root = std::string("\x01\x00\x00\x00\x00\x01", 6) + std::string(506, '\0');
  EXPECT_EQ(inv.substr(512), root);
  EXPECT_EQ(inv.substr(0, 512), root);
  EXPECT_EQ(console_.output(), "\r\nPhase 3\r\n\r\n");
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/KEYWORDS.KV0")));
}

TEST_F(MergeTest, SixteenByteLeafEntry) {
  WriteWords({A("WORT", 5), A("WORT", 12)});
  EXPECT_TRUE(Merge());
  const std::string inv = NewIndex();
  ASSERT_EQ(inv.size(), 3u * 512);
  // Leaf in record 1: own number 1, used length 16, type 2, level 0.
  EXPECT_EQ(Hex(inv, 512, 12), "01 00 10 00 02 00 00 00 00 00 00 00 ");
  EXPECT_EQ(Hex(inv, 512 + 12, 17), "04 57 4F 52 54 00 00 02 00 00 00 04 00 05 00 0C 00 ");
  // Root in record 2, one entry WORT -> 1; record 0 its copy.
  EXPECT_EQ(Hex(inv, 1024, 20), "02 00 07 00 00 01 00 00 00 00 00 00 04 57 4F 52 54 00 01 00 ");
  EXPECT_EQ(inv.substr(0, 512), inv.substr(1024, 512));
}

TEST_F(MergeTest, WordInFourHundredDocumentsSpansContinuationBlocks) {
  Records in;
  std::vector<uint16_t> docs;
  for (int i = 0; i < 400; ++i) {
    docs.push_back(static_cast<uint16_t>(5 + 3 * i));
    in.push_back(A("HAUS", static_cast<int16_t>(docs.back())));
  }
  WriteWords(in);
  EXPECT_TRUE(Merge());
  const std::string inv = NewIndex();
  ASSERT_EQ(inv.size(), 4u * 512);
  const IndexBlock leaf = test::BlockOf(inv, 1);
  const IndexBlock cont = test::BlockOf(inv, 2);
  EXPECT_EQ(BlockType(leaf), kBlockLeaf);
  EXPECT_EQ(BlockType(cont), kBlockContinuation);
  EXPECT_EQ(BlockType(test::BlockOf(inv, 3)), kBlockRoot);
  // 488 payload bytes fit beside the 12-byte header: 244 documents, then 156.
  const LeafEntry first = *DecodeLeafEntry(leaf, 0);
  EXPECT_EQ(first.count, 244);
  EXPECT_EQ(first.link, kLinkContinues);
  EXPECT_EQ(first.payload.size(), 488u);
  const LeafEntry last = *DecodeLeafEntry(cont, 0);
  EXPECT_EQ(last.count, 400);
  EXPECT_EQ(last.link, kLinkLast);
  EXPECT_EQ(last.payload.size(), 312u);
  EXPECT_EQ(test::DumpIndex(inv), std::vector<DumpedEntry>{Docs("HAUS", docs)});
  // A "-" after every 20 records read (401 with the end record).
  EXPECT_EQ(console_.output(), "\r\nPhase 3\r\n" + std::string(20, '-') + "\r\n");
}

TEST_F(MergeTest, TwoLeavesUnderARoot) {
  // 30-byte entries: 16 fit into a leaf.
  Records in;
  for (int i = 0; i < 20; ++i) in.push_back(A(LongKey(i), 7));
  WriteWords(in);
  EXPECT_TRUE(Merge());
  const std::string inv = NewIndex();
  ASSERT_EQ(inv.size(), 4u * 512);
  const IndexBlock root = test::BlockOf(inv, 3);
  EXPECT_EQ(BlockType(root), kBlockRoot);
  EXPECT_EQ(BlockLevel(root), 1);
  IndexEntryCursor c(root);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(test::KeyString(c.entry().key), LongKey(0));
  EXPECT_EQ(c.entry().child, 1);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(test::KeyString(c.entry().key), LongKey(16));
  EXPECT_EQ(c.entry().child, 2);
  EXPECT_FALSE(c.Next());
  EXPECT_EQ(test::DumpIndex(inv).size(), 20u);
}

TEST_F(MergeTest, IndexBlockStandsBetweenLeavesOnceLevelOneFills) {
  // 21 index entries of 23 bytes fill a level-1 block; the 22nd leaf makes
  // it be written just before that leaf gets its number.
  Records in;
  const int words = 16 * 21 + 1;
  for (int i = 0; i < words; ++i) in.push_back(A(LongKey(i), 9));
  WriteWords(in);
  EXPECT_TRUE(Merge());
  const std::string inv = NewIndex();
  std::vector<int> types;
  for (size_t r = 1; r < inv.size() / 512; ++r) types.push_back(BlockType(test::BlockOf(inv, r)));
  std::vector<int> want(21, kBlockLeaf);
  want.insert(want.end(), {kBlockIndex, kBlockLeaf, kBlockIndex, kBlockRoot});
  EXPECT_EQ(types, want);
  EXPECT_EQ(BlockLevel(test::BlockOf(inv, 22)), 1);
  EXPECT_EQ(BlockLevel(test::BlockOf(inv, 25)), 2);
  EXPECT_EQ(test::DumpIndex(inv).size(), static_cast<size_t>(words));
}

TEST_F(MergeTest, MergesWithTheOldIndex) {
  BuildOldIndex({A("ALT", 5), A("ALT", 9), A("BAUM", 5), A("HAUS", 6), A("HAUS", 8), A("ZOO", 7)});
  // ALT loses all its documents, BAUM gets one it has and one new, HAUS
  // loses one, a D for an unknown word is ignored, NEU is new.
  WriteWords({D("ALT", 5), D("ALT", 9), A("BAUM", 5), A("BAUM", 11), D("HAUS", 6), D("KEIN", 5),
              A("NEU", 12)});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(test::DumpIndex(NewIndex()),
            (std::vector<DumpedEntry>{Docs("BAUM", {5, 11}), Docs("HAUS", {8}), Docs("NEU", {12}),
                                      Docs("ZOO", {7})}));
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("A/INV.KV0")));
}

TEST_F(MergeTest, OldEntriesGoOverInKeyOrderAroundNewWordsOfTheirPrefix) {
  // Keys shorter and longer than eight characters, new words between old
  // ones that share their first eight: blanks sort below letters.
  BuildOldIndex(
      {A("AB", 1), A("ABCDEFGH", 2), A("ABCDEFGHIK", 3), A("ABCDEFGHZZ", 4), A("ABD", 5)});
  WriteWords({A("ABC", 6), A("ABCDEFGHIJ", 7), A("ABCDEFGHZ", 8), A("ABCDEFGHZZZ", 9)});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(test::DumpIndex(NewIndex()),
            (std::vector<DumpedEntry>{Docs("AB", {1}), Docs("ABC", {6}), Docs("ABCDEFGH", {2}),
                                      Docs("ABCDEFGHIJ", {7}), Docs("ABCDEFGHIK", {3}),
                                      Docs("ABCDEFGHZ", {8}), Docs("ABCDEFGHZZ", {4}),
                                      Docs("ABCDEFGHZZZ", {9}), Docs("ABD", {5})}));
}

TEST_F(MergeTest, SynonymEntriesAreWrittenAnewEveryRun) {
  WriteSyntab({{"AUTO", "WAGEN", "KFZ"}});
  BuildOldIndex({A("AUTO", 5), M("AUTO", 1), S("KFZ", 1), A("WAGEN", 6), S("WAGEN", 1)});
  // Same groups again (phase 1 writes them every run) plus a document.
  WriteSyntab({{"AUTO", "WAGEN", "KFZ"}});
  WriteWords({A("AUTO", 7), M("AUTO", 1), S("KFZ", 1), S("WAGEN", 1)});
  EXPECT_TRUE(Merge());
  const std::vector<DumpedEntry> with_groups = {
      Docs("AUTO", {5, 7}), Syn("AUTO", kEntryMainWord, {"WAGEN", "KFZ"}),
      Syn("KFZ", kEntryMember, {"AUTO"}), Docs("WAGEN", {6}), Syn("WAGEN", kEntryMember, {"AUTO"})};
  EXPECT_EQ(test::DumpIndex(NewIndex()), with_groups);
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/SYNTAB.KV0")));

  // Without a word file the old index is copied without its synonym entries.
  ASSERT_EQ(std::rename(dir_.Path("A/NEWINV.KV0").c_str(), dir_.Path("A/INV.KV0").c_str()), 0);
  EXPECT_TRUE(Merge());
  EXPECT_EQ(test::DumpIndex(NewIndex()),
            (std::vector<DumpedEntry>{Docs("AUTO", {5, 7}), Docs("WAGEN", {6})}));
}

TEST_F(MergeTest, SynonymRecordsWithoutTableAreSkipped) {
  WriteWords({A("AUTO", 5), M("AUTO", 1), S("KFZ", 1)});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(test::DumpIndex(NewIndex()), std::vector<DumpedEntry>{Docs("AUTO", {5})});
}

TEST_F(MergeTest, OldEntryWithContinuationsIsCarriedOver) {
  Records in;
  std::vector<uint16_t> docs;
  for (int i = 0; i < 300; ++i) {
    docs.push_back(static_cast<uint16_t>(5 + 2 * i));
    in.push_back(A("HAUS", static_cast<int16_t>(docs.back())));
  }
  in.push_back(A("ZAUN", 5));
  BuildOldIndex(in);
  WriteWords({A("HAUS", 6), D("HAUS", 7), A("HAUT", 5)});
  EXPECT_TRUE(Merge());
  docs.insert(docs.begin() + 1, 6);
  docs.erase(docs.begin() + 2);  // document 7
  EXPECT_EQ(test::DumpIndex(NewIndex()),
            (std::vector<DumpedEntry>{Docs("HAUS", docs), Docs("HAUT", {5}), Docs("ZAUN", {5})}));
}

TEST_F(MergeTest, ChangesInsideALongEntryAreMergedAcrossItsPortions) {
  // HAUS in 600 documents: portions of 244, 250 and 106 numbers. Changes at
  // the ends of the portions, in their middle and around the whole entry,
  // each against the same old index.
  std::vector<uint16_t> old_docs;
  Records in{A("AAL", 3)};
  for (int i = 0; i < 600; ++i) {
    old_docs.push_back(static_cast<uint16_t>(10 + 3 * i));
    in.push_back(A("HAUS", static_cast<int16_t>(old_docs.back())));
  }
  in.push_back(A("ZAUN", 4));
  BuildOldIndex(in);
  struct Case {
    const char* name;
    std::vector<uint16_t> removed;  // indexes into old_docs
    std::vector<uint16_t> added;    // new document numbers
  };
  const std::vector<Case> cases = {
      {"portion ends", {0, 243, 244, 493, 494, 599}, {}},
      // 1201 is there already.
      {"inside the portions", {100, 101, 300, 550}, {11, 401, 1200, 1201}},
      {"around the entry", {}, {1, 2, 9, 1800, 1900}},
      {"all but one", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> removed;
    for (uint16_t i : c.removed) removed.push_back(old_docs[i]);
    if (std::string(c.name) == "all but one") {
      removed = old_docs;
      removed.erase(removed.begin() + 333);
    }
    std::set<uint16_t> kept(old_docs.begin(), old_docs.end());
    for (uint16_t d : removed) kept.erase(d);
    kept.insert(c.added.begin(), c.added.end());
    const std::vector<uint16_t> want(kept.begin(), kept.end());
    Records words;
    for (uint16_t d = 1; d <= 2000; ++d) {
      if (std::find(removed.begin(), removed.end(), d) != removed.end()) {
        words.push_back(D("HAUS", static_cast<int16_t>(d)));
      } else if (std::find(c.added.begin(), c.added.end(), d) != c.added.end()) {
        words.push_back(A("HAUS", static_cast<int16_t>(d)));
      }
    }
    WriteWords(words);
    EXPECT_TRUE(Merge()) << c.name;
    EXPECT_EQ(test::DumpIndex(NewIndex()),
              (std::vector<DumpedEntry>{Docs("AAL", {3}), Docs("HAUS", want), Docs("ZAUN", {4})}))
        << c.name;
  }
}

TEST_F(MergeTest, OldEntryWithAWrongCountGetsTheCountOfItsDocuments) {
  BuildOldIndex({A("ALT", 5), A("BAUM", 5), A("BAUM", 6), A("HAUS", 7), A("ZOO", 8)});
  std::string inv = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  // BAUM is the second entry of the leaf in record 1, after the 13 bytes of
  // ALT; its COUNT follows the 1 + 4 bytes of its key and the type.
  const size_t count_at = 512 + 12 + 13 + 1 + 4 + 1;
  ASSERT_EQ(inv.substr(count_at - 6, 5),
            "\x04"
            "BAUM");
  inv[count_at + 1] = 9;
  test::WriteFileBytes(dir_.Path("A/INV.KV0"), inv);
  WriteWords({A("ZZZ", 9)});
  EXPECT_TRUE(Merge());
  EXPECT_EQ(test::DumpIndex(NewIndex()),
            (std::vector<DumpedEntry>{Docs("ALT", {5}), Docs("BAUM", {5, 6}), Docs("HAUS", {7}),
                                      Docs("ZOO", {8}), Docs("ZZZ", {9})}));
}

TEST_F(MergeTest, DamagedWordFileStopsThePhase) {
  WordRecord bad = A("WORT", 5);
  bad.bytes[kWordLengthAt] = 21;
  WriteWords({bad});
  console_ = StringConsole("\n");
  EXPECT_FALSE(Merge());
  EXPECT_NE(console_.output().find("\r\nFehler in der Sortierdatei\r\n"), std::string::npos);
  const std::string inv = NewIndex();
  ASSERT_GE(inv.size(), 512u);
  EXPECT_EQ(inv.substr(0, 512), std::string("\0\0\0\0\x04", 5) + std::string(507, '\0'));
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/KEYWORDS.KV0")));
}

TEST_F(MergeTest, DamagedOldIndexIsReportedNotRead) {
  BuildOldIndex({A("ALT", 5), A("BAUM", 6)});
  std::string inv = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  inv[512 + 12] = 40;  // key length beyond the entry
  test::WriteFileBytes(dir_.Path("A/INV.KV0"), inv);
  WriteWords({A("CELLO", 5)});
  console_ = StringConsole("\n");
  EXPECT_FALSE(Merge());
  EXPECT_NE(console_.output().find("Schreib/Lesefehler auf Datei: A:INV.KV0  16"),
            std::string::npos);
  EXPECT_EQ(NewIndex().substr(0, 5), std::string("\0\0\0\0\x04", 5));
}

TEST_F(MergeTest, EndMarkAmongTheOldDocumentsEndsThem) {
  // HAUS in documents 5..15 after ALT; one number made 0x7FFF: in the first
  // group of four, the second, the last three, or the last. The documents
  // before it are taken; what follows it in the payload is read as the next
  // entry, which is damage unless the mark was the last number.
  for (const size_t marked : {1u, 5u, 9u, 10u}) {
    ResetRunState();
    std::remove(dir_.Path("A/INV.KV0").c_str());  // the damaged one of the case before
    Records in{A("ALT", 3)};
    for (int16_t d = 5; d <= 15; ++d) in.push_back(A("HAUS", d));
    in.push_back(A("ZAUN", 4));
    BuildOldIndex(in);
    std::string inv = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
    // ALT takes 13 bytes; HAUS's documents follow its 12-byte header.
    const size_t at = 512 + 12 + 13 + 12 + 2 * marked;
    ASSERT_EQ(inv[at + 1], static_cast<char>(5 + marked));
    inv[at] = 0x7F;
    inv[at + 1] = static_cast<char>(0xFF);
    test::WriteFileBytes(dir_.Path("A/INV.KV0"), inv);
    WriteWords({A("ZZZ", 9)});
    console_ = StringConsole("\n");
    if (marked == 10) {
      EXPECT_TRUE(Merge());
      EXPECT_EQ(test::DumpIndex(NewIndex()),
                (std::vector<DumpedEntry>{Docs("ALT", {3}),
                                          Docs("HAUS", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}),
                                          Docs("ZAUN", {4}), Docs("ZZZ", {9})}));
      continue;
    }
    EXPECT_FALSE(Merge()) << marked;
    EXPECT_NE(console_.output().find("Schreib/Lesefehler auf Datei: A:INV.KV0  16"),
              std::string::npos)
        << marked;
    EXPECT_EQ(NewIndex().substr(0, 5), std::string("\0\0\0\0\x04", 5)) << marked;
  }
}

TEST_F(MergeTest, FileErrorsLeaveTheIndexUnfinished) {
  BuildOldIndex({A("ALT", 5), A("BAUM", 6)});
  const std::string old = test::ReadFileBytes(dir_.Path("A/INV.KV0"));
  for (FileStep step : {FileStep::kRead, FileStep::kWrite, FileStep::kOpen, FileStep::kCreate}) {
    for (uint32_t nth = 1; nth <= 4; ++nth) {
      ClearFaults();
      WriteWords({A("ALT", 7), A("CELLO", 5)});
      ClearFaults();
      ResetRunState();
      console_ = StringConsole("\n\n\n");
      ArmFault(step, nth, step == FileStep::kRead || step == FileStep::kWrite ? 3 : kFailed);
      const bool ok = Merge();
      if (StepCount(step) < nth) continue;
      EXPECT_FALSE(ok) << static_cast<int>(step) << " " << nth;
      EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/INV.KV0")), old);
      EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/KEYWORDS.KV0")));
    }
  }
}

// The block writer alone, through its seam: small index blocks reach the
// fourth level after a few leaves.
class MemorySink : public BlockSink {
 public:
  void Write(uint16_t record, const IndexBlock& block) override {
    if (record == 0) root_copy = block;
    ++written;
  }
  std::optional<IndexBlock> root_copy;
  int written = 0;
};

TEST(BlockWriterTest, FourthLevelOverflowStopsWithSuchindexZuGross) {
  // Two 23-byte index entries per index block: four levels hold 16 leaves
  // of 16 entries each.
  struct Case {
    int words;
    bool fits;
  };
  for (const Case c : {Case{16 * 16, true}, Case{16 * 16 + 1, false}}) {
    ResetRunState();
    StringConsole console;
    SetConsole(&console);
    MemorySink sink;
    BlockWriter writer(sink, 2 * IndexEntrySize(kMaxKeyLength));
    for (int i = 0; i < c.words && !ErrorFlag(); ++i) {
      const std::string key = LongKey(i);
      writer.StartEntry(kEntryDocuments, Bytes(key));
      writer.AddDocument(5);
      writer.FinishDocuments();
    }
    writer.Finish();
    SetConsole(nullptr);
    EXPECT_EQ(ErrorFlag(), !c.fits) << c.words;
    if (c.fits) {
      ASSERT_TRUE(sink.root_copy.has_value());
      EXPECT_EQ(BlockType(*sink.root_copy), kBlockRoot);
      EXPECT_EQ(BlockLevel(*sink.root_copy), 4);
      EXPECT_EQ(console.output(), "");
    } else {
      // The report waits for RETURN: the menu's screen comes next.
      EXPECT_EQ(
          console.output(),
          "\r\nSuchindex zu gross\r\nNotieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN");
      EXPECT_FALSE(sink.root_copy.has_value());
      EXPECT_GT(sink.written, 16);
    }
  }
}

}  // namespace
}  // namespace kv::test
