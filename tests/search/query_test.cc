// Search steps: descent and leaf scan, wildcards, the word list, UND / NICHT
// / ODER, the result-list records in BOOL.KV0 and the history push.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "search/search_program.h"
#include "search/wildcard.h"
#include "tests/search/search_fixture.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

const std::string kNothing = "Kein Dokument erf\201llte alle Bedingungen. Befehl ignoriert\r\n";
std::string Found(int n) {
  return std::to_string(n) + " Dokument(e) erf\201llt(en) alle Bedingungen\r\n";
}

std::vector<uint16_t> Range(uint16_t first, uint16_t count) {
  std::vector<uint16_t> v;
  for (uint16_t i = 0; i < count; ++i) v.push_back(uint16_t(first + i));
  return v;
}

class QueryTest : public SearchSessionTest {};

TEST_F(QueryTest, FindWritesTheResultListRecord) {
  Index({Docs("HAUS", {5, 300})});
  EXPECT_EQ(Run("FINDEN HAUS\n"), PromptFor("FINDEN HAUS") + "   HAUS (2)\r\n" + Found(2));
  std::vector<uint8_t> expected(512, 0);
  const std::vector<uint8_t> head = {0x01, 0x00, 0,    0,    0,    0,    0,    0,    0,    0x02,
                                     0x00, 0x01, 0x04, 'H',  'A',  'U',  'S',  0x00, 0x00, 0x02,
                                     0x00, 0x00, 0x00, 0x04, 0x00, 0x05, 0x01, 0x2C};
  std::copy(head.begin(), head.end(), expected.begin());
  EXPECT_EQ(BoolRecord(1), expected);
  EXPECT_EQ(s_.record.current.first, 1);
  EXPECT_EQ(s_.record.current.records, 1);
  EXPECT_EQ(s_.record.last_code, kCodeFind);
  EXPECT_EQ(s_.record.history_count, 0);
}

// With a five-letter argument a record holds 243 documents (data positions
// 14 to 498); the 244th starts a second record, written from the same buffer.
TEST_F(QueryTest, ListRecordsHold243Documents) {
  for (uint16_t n : {243, 244}) {
    SCOPED_TRACE(n);
    Fresh();
    Index({Docs("HAUSE", Range(5, n))});
    EXPECT_EQ(Run("F HAUSE\n"),
              PromptFor("F HAUSE") + "   HAUSE (" + std::to_string(n) + ")\r\n" + Found(n));
    const std::vector<uint8_t> first = BoolRecord(1);
    ASSERT_EQ(first.size(), 512u);
    EXPECT_EQ(first[9] | first[10] << 8, 243);
    EXPECT_EQ(first[21] << 8 | first[22], n == 243 ? 0 : 0x7FFF);  // continuation
    EXPECT_EQ(first[23] << 8 | first[24], 486);                    // bytes of numbers
    EXPECT_EQ(first[509] << 8 | first[510], 247);                  // the 243rd number
    EXPECT_EQ(s_.record.current.records, n == 243 ? 1 : 2);
    if (n == 244) {
      const std::vector<uint8_t> second = BoolRecord(2);
      ASSERT_EQ(second.size(), 512u);
      EXPECT_EQ(second[0], 2);
      EXPECT_EQ(second[9] | second[10] << 8, 244);
      EXPECT_EQ(second[19] << 8 | second[20], 244);
      EXPECT_EQ(second[21] << 8 | second[22], 0);
      EXPECT_EQ(second[23] << 8 | second[24], 2);
      EXPECT_EQ(second[25] << 8 | second[26], 248);
      // Past its one number the record keeps the first record's numbers.
      EXPECT_TRUE(std::equal(second.begin() + 27, second.end(), first.begin() + 27));
    }
  }
}

TEST_F(QueryTest, WordListWrapsBeforeColumn79) {
  const std::string a(16, 'A'), b(16, 'B');
  for (size_t third : {14, 15}) {
    SCOPED_TRACE(third);
    Fresh();
    const std::string k1 = "HAUS" + a, k2 = "HAUS" + b, k3 = "HAUS" + std::string(third, 'C');
    Index({Docs(k1, {5}), Docs(k2, {6}), Docs(k3, {7})});
    const std::string words = third == 14  // the third word ends in column 77
                                  ? "   " + k1 + " (1), " + k2 + " (1), " + k3 + " (1)\r\n"
                                  : "   " + k1 + " (1), " + k2 + " (1)\r\n   " + k3 + " (1)\r\n";
    EXPECT_EQ(Run("F HAUS*\n"), PromptFor("F HAUS*") + words + Found(3));
  }
}

// At a terminal a word list longer than a page asks "Genug gesehen? " after
// 22 lines; yes ends the list, and the step still counts its documents. In a
// pipe the list runs on unpaged.
TEST_F(QueryTest, ALongWordListIsPagedAtATerminal) {
  std::vector<IndexWord> words;
  for (int k = 0; k < 300; ++k) {
    const std::string n = std::to_string(1000 + k).substr(1);
    words.push_back(Docs("W" + n, {static_cast<uint16_t>(5 + k % 7)}));
  }
  const std::string question = "Genug gesehen? Antworten Sie dann mit J ";
  for (const char* answer : {"N", "J"}) {
    SCOPED_TRACE(answer);
    Fresh();
    Index(words);
    Run("");
    console_->SetTerminal(true);
    const std::string out = Run(std::string("F W*\n") + answer + "\n");
    const size_t asked = out.find(question);
    ASSERT_NE(asked, std::string::npos) << out;
    const std::string page = out.substr(0, asked);
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 2 + 22) << page;  // prompt, 22 lines
    EXPECT_TRUE(page.ends_with(" (1)\r\n"));
    const std::string after = out.substr(asked + question.size());
    if (answer[0] == 'N') {
      EXPECT_TRUE(after.starts_with("N\r\n\r\n   W")) << after;
      EXPECT_NE(after.find("W299 (1)\r\n" + Found(7)), std::string::npos);
      EXPECT_EQ(after.find(question), std::string::npos);  // 38 lines: one question
    } else {
      EXPECT_TRUE(after.starts_with("J\r\n" + Found(7))) << after;
    }
  }
  Fresh();
  Index(words);
  const std::string piped = Run("F W*\n");
  EXPECT_EQ(piped.find("Genug"), std::string::npos);
  EXPECT_NE(piped.find("W299 (1)\r\n" + Found(7)), std::string::npos);
}

// The same searches over an index of one leaf and over one of many small
// leaves under three index levels (the wanted key often starts a leaf, so
// the descent lands one leaf early and the scan moves on).
TEST_F(QueryTest, WildcardsOverIndexShapes) {
  const std::vector<IndexWord> words = {
      Docs("AAL", {20}),     Docs("BOOT", {9}),   Docs("HAUS", {5}),
      Docs("HAUSBOOT", {6}), Docs("HAUSE", {7}),  Docs("HAUSER", {8}),
      Docs("HAUT", {10}),    Docs("WAGEN", {11}), Docs("ZUG", {5, 9}),
  };
  const struct {
    const char* command;
    const char* words;
    int count;
  } cases[] = {
      {"F HAUS?", "   HAUSE (1)\r\n", 1},
      {"F HAUS*", "   HAUS (1), HAUSBOOT (1), HAUSE (1), HAUSER (1)\r\n", 4},
      {"F *BOOT", "   BOOT (1), HAUSBOOT (1)\r\n", 2},
      {"F H*S*", "   HAUS (1), HAUSBOOT (1), HAUSE (1), HAUSER (1)\r\n", 4},
      {"F ?AUS", "   HAUS (1)\r\n", 1},
      {"F *G*", "   WAGEN (1), ZUG (2)\r\n", 3},
      {"F HAUS", "   HAUS (1)\r\n", 1},
      {"F AAL", "   AAL (1)\r\n", 1},
      {"F ZUG", "   ZUG (2)\r\n", 2},
      {"F HAU", "", 0},
      {"F ZZZ", "", 0},
      {"F A", "", 0},
      {"F", "", 0},
  };
  for (IndexShape shape : {IndexShape{}, IndexShape{40, 2}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + " leaf " + std::to_string(shape.leaf_capacity));
      Fresh();
      Index(words, shape);
      EXPECT_EQ(Run(std::string(c.command) + "\n"),
                PromptFor(c.command) + c.words + (c.count ? Found(c.count) : kNothing));
    }
  }
}

TEST_F(QueryTest, CombiningStepsAndStepsThatFindNothing) {
  Index({Docs("AUTO", {6}), Docs("BOOT", {300, 400}), Docs("HAUS", {5, 300})});
  EXPECT_EQ(Run("F HAUS\nU BOOT\n"), PromptFor("F HAUS") + "   HAUS (2)\r\n" + Found(2) +
                                         PromptFor("U BOOT") + "   BOOT (2)\r\n" + Found(1));
  EXPECT_EQ(s_.record.current.first, 2);  // right after the FINDEN list
  EXPECT_EQ(Run("O AUTO\n"), PromptFor("O AUTO") + "   AUTO (1)\r\n" + Found(2));
  EXPECT_EQ(Run("N BOOT\n"), PromptFor("N BOOT") + "   BOOT (2)\r\n" + Found(1));
  EXPECT_EQ(s_.record.history_count, 3);
  const ListRef before = s_.record.current;
  // Steps that find nothing leave the selection (document 6) as it is.
  EXPECT_EQ(Run("U HAUS\nN AUTO\nO XYZ\nF XYZ\nU\n"),
            PromptFor("U HAUS") + "   HAUS (2)\r\n" + kNothing + PromptFor("N AUTO") +
                "   AUTO (1)\r\n" + kNothing + PromptFor("O XYZ") + kNothing + PromptFor("F XYZ") +
                kNothing + PromptFor("U") + kNothing);
  EXPECT_EQ(s_.record.current.first, before.first);
  EXPECT_EQ(s_.record.history_count, 3);
  EXPECT_EQ(s_.record.last_code, kCodeNot);
  const std::vector<uint8_t> list = BoolRecord(before.first);
  ASSERT_EQ(list.size(), 512u);
  EXPECT_EQ(list[11], kCodeNot);
  EXPECT_EQ(list[24] << 8 | list[25], 6);
  // FINDEN forgets the history and starts again at record 1.
  EXPECT_EQ(Run("F BOOT\n"), PromptFor("F BOOT") + "   BOOT (2)\r\n" + Found(2));
  EXPECT_EQ(s_.record.current.first, 1);
  EXPECT_EQ(s_.record.history_count, 0);
}

// 124 earlier steps fill the history: the 125th step since FINDEN succeeds,
// the next step that finds documents ends the program; one that finds
// nothing does not.
TEST_F(QueryTest, HistoryHoldsTheStepsOf125) {
  Index({Docs("HAUS", {5})});
  std::string steps = "F HAUS\n";
  for (int i = 0; i < 124; ++i) steps += "U HAUS\n";
  const std::string out = Run(steps);
  EXPECT_EQ(out.substr(out.size() - (PromptFor("U HAUS").size() + 13 + Found(1).size())),
            PromptFor("U HAUS") + "   HAUS (1)\r\n" + Found(1));
  EXPECT_EQ(s_.record.history_count, 124);
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(Run("U XYZ\n"), PromptFor("U XYZ") + kNothing);
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(Run("U HAUS\nGESCH\n"), PromptFor("U HAUS") + "   HAUS (1)\r\n" + Found(1));
  EXPECT_TRUE(ErrorFlag());
  Finish();
  EXPECT_FALSE(FileExistsOnHost(DriveA(*dir_, "BOOL.KV0")));
  EXPECT_EQ(ReadFileBytes(dir_->Path("KV1.BAT")), "KVMENY\r\nKV0\r\n");
}

// A word in 400 documents spans a leaf and continuation blocks; its count is
// the last portion's and every document is applied. Postings of 32768 and
// more (a damaged index) are not applied.
TEST_F(QueryTest, PostingsOverContinuationBlocksAndOutOfRange) {
  ExpectCurrentDatabaseProblems({"Dokument 32768 liegt \201ber 32766"});
  Index({Docs("ALT", {7}), Docs("VIEL", Range(5, 400)), Docs("ZAHL", {5, 32768, 65535})},
        IndexShape{200, 2});
  EXPECT_EQ(Run("F VIEL\nU ALT\nF ZAHL\n"), PromptFor("F VIEL") + "   VIEL (400)\r\n" + Found(400) +
                                                PromptFor("U ALT") + "   ALT (1)\r\n" + Found(1) +
                                                PromptFor("F ZAHL") + "   ZAHL (3)\r\n" + Found(1));
  const std::vector<uint8_t> list = BoolRecord(1);
  ASSERT_EQ(list.size(), 512u);
  EXPECT_EQ(list[22] << 8 | list[23], 2);  // one number: 5
  EXPECT_EQ(list[24] << 8 | list[25], 5);
}

// A lookup reads one block per index level, the root that record 0 must be
// a copy of, and the leaves it scans; the result list is written once.
TEST_F(QueryTest, LookupReadsOneBlockPerLevel) {
  std::vector<IndexWord> words;
  for (int i = 0; i < 30; ++i) {
    words.push_back(
        Docs("W" + std::string(i < 10 ? "00" : "0") + std::to_string(i), {uint16_t(5 + i)}));
  }
  // Three words per leaf, three entries per index block: root of level 3.
  const std::vector<IndexBlock> blocks = BuildIndex(words, IndexShape{45, 3});
  ASSERT_EQ(BlockLevel(blocks[0]), 3);
  TestDatabase db;
  db.Write(*dir_);
  WriteIndex(*dir_, blocks);
  Run("");
  const struct {
    const char* command;
    uint32_t reads;
  } cases[] = {{"F W013\n", 5}, {"F W012\n", 6}};  // W012 starts a leaf
  for (const auto& c : cases) {
    const uint32_t reads = StepCount(FileStep::kRead), writes = StepCount(FileStep::kWrite);
    EXPECT_EQ(Run(c.command), PromptFor(std::string(c.command, 6)) + "   " +
                                  std::string(c.command + 2, 4) + " (1)\r\n" + Found(1));
    EXPECT_EQ(StepCount(FileStep::kRead) - reads, c.reads) << c.command;
    EXPECT_EQ(StepCount(FileStep::kWrite) - writes, 1u) << c.command;
  }
}

// Synonym entries of a leaf are passed over while synonym search is off; an
// entry of a type the index does not have is damage.
TEST_F(QueryTest, OtherEntryTypesApplyNothing) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  Index({Docs("HAUS", {5}), Member("HAUS", "HEIM")});
  EXPECT_EQ(Run("F HAUS\n"), PromptFor("F HAUS") + "   HAUS (1)\r\n" + Found(1));
}

TEST_F(QueryTest, AnEntryOfAnUnknownTypeIsDamage) {
  ExpectCurrentDatabaseProblems({"ist besch\204digt"});
  IndexWord odd = Docs("HAUS", {});
  odd.type = 1;
  odd.documents = {9};
  Index({Docs("HAUS", {5}), odd, Member("HAUS", "HEIM")});
  const std::string out = Run("F HAUS\n");
  EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:INV.KV0  16\r\n"), std::string::npos) << out;
}

// The index as the update program writes it: documents entered as the menu
// enters them (a DOC.KV0 record, the text in TERM.KV0, a pending entry "A"),
// kvupd run until it leads back to the menu, then searched. The counts are
// those of the texts.
TEST(RealIndexTest, SearchesTheIndexTheUpdateWrites) {
  TempProgramDir dir;
  WriteFileBytes(DriveA(dir, "SYNONYM.TXT"), "WAGEN = AUTO, KFZ;\r\n");
  TestDatabase db(0);
  const int kDocuments = 300;
  int sevens[7] = {};
  for (int i = 0; i < kDocuments; ++i) {
    const uint16_t number = uint16_t(5 + i);
    db.doc.resize(number + 1u);
    db.doc[number] = db::FreeBlock();
    db::SetDocLast(db.access, number);
    std::string text = "TITEL\r\nALLE WORT" + std::to_string(i % 7) + " NUMMER" +
                       std::to_string(i) + (i % 50 == 0 ? " AUTO" : "") +
                       (i % 75 == 1 ? " KFZ" : "") + "\r\n";
    ++sevens[i % 7];
    const uint16_t term = db.AddTermText(number, text);
    const uint16_t k = uint16_t(i + 1);
    if (db.pending.size() < size_t((k - 1) / 64 + 1)) db.pending.emplace_back();
    db::EncodePendingEntry(db.pending[(k - 1) / 64], ((k - 1) % 64) * 8,
                           db::PendingEntry{number, term, k, db::kStatusNew, db::kPendingMarker});
  }
  db::SetPendingCount(db.access, kDocuments);
  db.Write(dir);
  for (int run = 0; run < 5; ++run) {
    ResetRunState();
    StringConsole console(std::string(20, '\n'));
    SetConsole(&console);
    RunUpdateProgram();
    SetConsole(nullptr);
    if (ReadFileBytes(dir.Path("KV1.BAT")) != "KV0\r\n") break;
  }
  ASSERT_EQ(ReadFileBytes(dir.Path("KV1.BAT")), "KVMENY\r\nKV0\r\n");
  ResetRunState();
  const std::string out =
      RunSearch("F ALLE\nU WORT3\nF NUMMER1*\nF NUMMER?\nN WORT*\nF *9\nS EIN\nF KFZ\nB\n");
  auto found = [](int n) {
    return std::to_string(n) + " Dokument(e) erf\201llt(en) alle Bedingungen\r\n";
  };
  EXPECT_NE(out.find("   ALLE (300)\r\n" + found(300)), std::string::npos) << out;
  EXPECT_NE(out.find("   WORT3 (" + std::to_string(sevens[3]) + ")\r\n" + found(sevens[3])),
            std::string::npos);
  // NUMMER1, NUMMER10..19, NUMMER100..199: 111 documents.
  EXPECT_NE(out.find(found(111)), std::string::npos);
  EXPECT_NE(out.find(found(10)), std::string::npos);  // NUMMER0..9
  EXPECT_NE(out.find(PromptFor("N WORT*") + "   WORT0 (" + std::to_string(sevens[0]) + ")"),
            std::string::npos);
  // Keys ending in 9: NUMMER9, ..9, ..99, ..199, ..299: 30 documents.
  EXPECT_NE(out.find(PromptFor("F *9") + "   NUMMER109 (1)"), std::string::npos);
  EXPECT_NE(out.find(found(30)), std::string::npos);
  // KFZ in 4 documents, AUTO in 6, WAGEN in none.
  EXPECT_NE(out.find("   KFZ (4), AUTO (6)\r\n" + found(10)), std::string::npos) << out;
}

}  // namespace
}  // namespace kv::test
