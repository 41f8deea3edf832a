// kvexport on a data disk written record by record: which text of each
// document goes out, and what stops it before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "db/database.h"
#include "export/export_program.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/held_folder.h"

namespace kv::test {
namespace {

class ExportSelectionTest : public MenuTest {
 protected:
  // Documents 5 (indexed, two blocks), 7 (indexed, changed: new text in
  // TERM.KV0), 8 (indexed, deleted), 10 (new, only in TERM.KV0) and 11 (new,
  // deleted before its indexing).
  void SetUp() override {
    MakePreparedDisk();
    AddIndexedDocument(5, "F\201nf\r\n" + std::string(250, 'x') + "\r\n");
    AddIndexedDocument(7, "Sechs alt\r\n");
    AddIndexedDocument(8, "Sieben\r\n");
    PutBlock("TERM.KV0", 5, TextBlock(1, 0, 7, "Sechs neu\r\n"));
    PutBlock("TERM.KV0", 6, TextBlock(1, 0, 10, "Acht\r\n"));
    PutBlock("TERM.KV0", 7, TextBlock(1, 0, 11, "Neun\r\n"));
    db::AccessRecord list{};
    const db::PendingEntry entries[] = {
        {7, 5, 1, db::kStatusChanged, db::kPendingMarker},
        {8, 0, 2, db::kStatusDeleted, db::kPendingMarker},
        {10, 6, 3, db::kStatusNew, db::kPendingMarker},
        {11, 7, 4, db::kStatusDroppedNew, db::kPendingMarker},
    };
    for (const db::PendingEntry& e : entries) {
      db::EncodePendingEntry(list, db::LocatePending(e.serial).offset, e);
    }
    PutAccess(1, list);
    db::AccessRecord header = Access(0);
    db::SetPendingCount(header, 4);
    db::SetTermLast(header, 7);
    db::SetDocLast(header, 11);
    PutAccess(0, header);
  }
  int Export(std::vector<std::string> args) { return exporter::RunExport(args); }
};

TEST_F(ExportSelectionTest, EveryDocumentWithItsCurrentText) {
  dir_.SkipDatabaseCheck("documents laid out beyond DOC.KV0's records");
  ASSERT_EQ(Export({"--to", "all.txt"}), 0);
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("all.txt")),
            "F\xC3\xBCnf\n" + std::string(250, 'x') + "\n%%%%%Sechs neu\n%%%%%Acht\n");
  ASSERT_EQ(Export({"--numbers", "6-9", "--dir", "out"}), 0);
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("out/00007-Sechs_neu.txt")), "Sechs neu\n");
  EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("out/00008-Sieben.txt")));
  EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("out/00005-F\xC3\xBCnf.txt")));
}

TEST_F(ExportSelectionTest, NothingIsWrittenWhenAFileExistsOrTheArgumentsAreWrong) {
  dir_.SkipDatabaseCheck("documents laid out beyond DOC.KV0's records");
  ::mkdir(dir_.Path("out").c_str(), 0755);
  kv::test::WriteFileBytes(dir_.Path("out/00010-Acht.txt"), "mine");
  EXPECT_EQ(Export({"--dir", "out"}), 1);
  EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("out/00005-F\xC3\xBCnf.txt")));
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("out/00010-Acht.txt")), "mine");

  EXPECT_EQ(Export({"--numbers", "9-5", "--to", "x.txt"}), 2);
  EXPECT_EQ(Export({"--to", "x.txt", "--dir", "out"}), 2);
  EXPECT_EQ(Export({"--save", "10000", "--to", "x.txt"}), 2);
  EXPECT_EQ(Export({"--convert", "3", "x.txt"}), 1);  // no A:SAVE0003.KV0
  EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("x.txt")));

  // A session at work on the disk may be writing the texts: nothing is read.
  const HeldFolder other(dir_.Path("A"));
  ASSERT_TRUE(other.held());
  EXPECT_EQ(Export({"--numbers", "10", "--to", "x.txt"}), 1);
  EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("x.txt")));
}

// On a damaged disk the readable texts go out: a document whose chain is
// damaged, or a waiting one whose text is not in TERM.KV0, is left out and
// named, and the exit status is 1.
TEST_F(ExportSelectionTest, ADocumentThatCannotBeReadIsNamedAndLeftOut) {
  dir_.SkipDatabaseCheck("documents laid out beyond DOC.KV0's records");
  // The first block of document 5 names an administration record.
  db::Block first = Block("DOC.KV0", 5);
  db::BlockHeader h = db::DecodeBlockHeader(first);
  h.next = 3;
  db::EncodeBlockHeader(first, h);
  PutBlock("DOC.KV0", 5, first);
  // The text of the new document 10 is not where its entry says.
  PutBlock("TERM.KV0", 6, TextBlock(1, 0, 99, "fremd\r\n"));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Export({"--to", "all.txt"}), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("all.txt")), "Sechs neu\n");
  EXPECT_EQ(out, "kvexport: 1 Dokument nach all.txt geschrieben\n");
  EXPECT_EQ(err,
            "kvexport: Dokument 5 ausgelassen: A:DOC.KV0 nicht lesbar oder besch\xC3\xA4"
            "digt\n"
            "kvexport: Dokument 10 ausgelassen: kein Text in A:TERM.KV0\n");
  // Nothing of the database layer's report reaches the screen.
  EXPECT_EQ(console_.output(), "");
}

// A failed create, write or close of the export file is reported (exit
// status 1), and no file cut short is left behind.
TEST_F(ExportSelectionTest, AFailedWriteLeavesNoFile) {
  dir_.SkipDatabaseCheck("documents laid out beyond DOC.KV0's records");
  ClearFaults();
  ASSERT_EQ(Export({"--to", "all.txt"}), 0);
  const uint32_t closes = StepCount(FileStep::kClose);  // the export file's is the last
  std::remove(dir_.Path("all.txt").c_str());
  const struct {
    FileStep step;
    uint32_t nth;
    Result code;
  } faults[] = {
      {FileStep::kCreate, 1, kFailed},
      {FileStep::kWrite, 1, kWriteFailed},
      {FileStep::kClose, closes, kFailed},
  };
  for (const auto& f : faults) {
    ClearFaults();
    ArmFault(f.step, f.nth, f.code);
    EXPECT_EQ(Export({"--to", "all.txt"}), 1) << static_cast<int>(f.step);
    EXPECT_FALSE(kv::test::FileExistsOnHost(dir_.Path("all.txt"))) << static_cast<int>(f.step);
  }
  ClearFaults();
}

}  // namespace
}  // namespace kv::test
