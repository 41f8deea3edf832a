// While entries wait after an update run, the last TERM.KV0 record number
// stays where it was: a text the main menu appends afterwards (here with
// LESE) goes behind every waiting text, even when a waiting entry's text is
// the last one in TERM.KV0, and the next runs index both.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "menu/menu_program.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"
#include "tests/update/index_check.h"
#include "tests/update/update_fixture.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

// The text of the chain that starts at record `first` of the file `name`
// ("A:DOC.KV0", "A:TERM.KV0"), up to its end mark.
std::string ChainText(const char* name, uint16_t first) {
  RecordFile file;
  if (file.Open(name, db::kBlockSize) != kOk) return "(no file)";
  std::string text;
  for (uint16_t r = first; r != 0 && text.size() < 100 * db::kTextCapacity;) {
    db::Block b{};
    if (file.Read(r, b) != kOk) return text + "(read error)";
    text.append(reinterpret_cast<const char*>(b.data() + db::kTextAt), db::kTextCapacity);
    r = DecodeLE16(b, db::kNextAt);
  }
  file.Close();
  return text.substr(0, text.find('\x1A'));
}

// Pending entry k (from 1) of ACCESS.KV0.
db::PendingEntry PendingEntry(uint16_t k) {
  RecordFile file;
  db::AccessRecord record{};
  const db::PendingLocation at = db::LocatePending(k);
  if (file.Open("A:ACCESS.KV0", db::kAccessRecordSize) != kOk ||
      file.Read(at.record, record) != kOk) {
    ADD_FAILURE() << "pending entry " << k;
    return {};
  }
  file.Close();
  return db::DecodePendingEntry(record, at.offset);
}

class WaitingTextsTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { test::PrepareDataDisk(); }
  void TearDown() override { SetConsole(nullptr); }

  void RunUpdate() {
    ResetRunState();
    ClearFaults();
    console_ = StringConsole(std::string(20, '\n'));
    SetConsole(&console_);
    RunUpdateProgram();
  }
  void RunMenu(const std::string& input) {
    ResetRunState();
    console_ = StringConsole(input);
    SetConsole(&console_);
    RunMenuProgram();
  }
  std::string Batch() { return test::ReadFileBytes(dir_.Path("KV1.BAT")); }
  std::map<std::string, std::vector<uint16_t>> Index() {
    return test::Postings(test::DumpIndex(test::ReadFileBytes(dir_.Path("A/INV.KV0"))));
  }

  StringConsole console_;
};

TEST_F(WaitingTextsTest, TextReadInByTheMenuGoesBehindTheWaitingText) {
  const uint16_t waiting = test::AddDocument("Titel vorher\r\n");  // entry 1: waits
  test::AddNumberedDocuments(128);                                 // entries 2..129
  // The waiting entry's text is written anew as the last chain of TERM.KV0,
  // as a change from the search program does it.
  std::string text = "Titel wartet\r\n";
  while (text.size() < 2 * db::kTextCapacity - 40) text += "wartet ";
  const uint16_t term_first = test::WriteTermText(waiting, text);
  {
    RecordFile access;
    ASSERT_EQ(access.Open("A:ACCESS.KV0", db::kAccessRecordSize), kOk);
    ASSERT_TRUE(db::RewritePendingEntry(
        access, 1, db::PendingEntry{waiting, term_first, 1, db::kStatusNew, db::kPendingMarker}));
    ASSERT_EQ(access.Close(), kOk);
  }
  const uint16_t mark = db::TermLast(test::ReadAccessHeader());
  ASSERT_EQ(mark, term_first + 1);  // its second block is the last record

  RunUpdate();
  ASSERT_EQ(Batch(), "KV0\r\n");
  ASSERT_EQ(db::PendingCount(test::ReadAccessHeader()), 1);
  EXPECT_EQ(db::TermLast(test::ReadAccessHeader()), mark);

  // LESE in the menu reads one document from an external file.
  test::WriteFileBytes(dir_.Path("A/X.TXT"), "Titel gelesen\r\nneu gelesen\r\n");
  RunMenu("E\nL X.TXT\nN\nB\nB\n");
  EXPECT_FALSE(ErrorFlag()) << console_.output();
  const db::AccessRecord access = test::ReadAccessHeader();
  ASSERT_EQ(db::PendingCount(access), 2);
  EXPECT_EQ(db::TermLast(access), mark + 1);
  const db::PendingEntry read_in = PendingEntry(2);
  EXPECT_EQ(read_in.term_record, mark + 1);
  EXPECT_EQ(ChainText("A:TERM.KV0", term_first), text);

  RunUpdate();
  EXPECT_EQ(Batch(), "KVMENY\r\nKV0\r\n");
  EXPECT_EQ(db::ProgressMarker(test::ReadDocRecord(1)), 4);
  EXPECT_EQ(ChainText("A:DOC.KV0", waiting), text);
  EXPECT_EQ(ChainText("A:DOC.KV0", read_in.document), "Titel gelesen\r\nneu gelesen\r\n");
  auto index = Index();
  EXPECT_EQ(index["WARTET"], std::vector<uint16_t>{waiting});
  EXPECT_EQ(index["GELESEN"], std::vector<uint16_t>{read_in.document});
  EXPECT_EQ(index.count("VORHER"), 0u);
}

}  // namespace
}  // namespace kv::test
