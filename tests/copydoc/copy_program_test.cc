#include "copydoc/copy_program.h"

#include <cstdio>

#include "common/error_flag.h"
#include "copydoc/work_file_reader.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"

namespace kv::test {
namespace {

const std::string kCopying = "<I>#Dokument wird in die Datenbank kopiert. Bitte warten ...\r\n";

// A database as the menu leaves it after SCHREIB of document 5 with the
// title "Titel": title block at TERM.KV0 record 5, station row state 1.
class CopyProgramTest : public MenuTest {
 protected:
  void SetUpWrittenDocument(std::string_view stored_title = "Titel\r\n", uint8_t state = 1) {
    MakePreparedDisk();
    title_ = TextBlock(1, 0, 5, stored_title);
    PutBlock("TERM.KV0", 5, title_);
    PutBlock("DUMMY1.KV0", 5, title_);
    db::AccessRecord a = Access(0);
    db::SetPendingCount(a, 1);
    db::SetTermLast(a, 5);
    db::SetDocLast(a, 5);
    db::SetStationRow(a, 0, db::StationRow{5, 5, state});
    PutAccess(0, a);
    db::AccessRecord list{};
    db::EncodePendingEntry(list, 0, db::PendingEntry{5, 5, 1, db::kStatusNew, db::kPendingMarker});
    PutAccess(1, list);
    PutBlock("DOC.KV0", 5, db::FreeBlock());
  }
  void UseConfig(uint16_t skip, bool cr_only) {
    Configuration c = MarkedConfiguration();
    c.image[kHeaderSkipAt] = static_cast<uint8_t>(skip);
    c.image[kLineEndFlagAt] = cr_only ? 1 : 0;
    kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), kv::test::ConfigBytes(c));
  }
  void Work(std::string_view bytes) { kv::test::WriteFileBytes(Host("WORK0.TXT"), bytes); }
  std::string Snapshot() const {
    return FileBytes("ACCESS.KV0") + "|" + FileBytes("TERM.KV0") + "|" + FileBytes("DUMMY1.KV0");
  }
  // The text of the chain from TERM.KV0 record 5, checking its blocks.
  std::string ChainText(bool dummy_too = true) const {
    std::string text;
    uint32_t r = 5;
    for (uint16_t seq = 1; r != 0 && seq < 100; ++seq) {
      const db::Block b = Block("TERM.KV0", r);
      const db::BlockHeader h = db::DecodeBlockHeader(b);
      EXPECT_EQ(h.sequence, seq);
      EXPECT_EQ(h.owner, 5);
      EXPECT_EQ(h.capacity, 247);
      if (dummy_too) {
        EXPECT_EQ(Block("DUMMY1.KV0", r), b) << r;
      }
      text.append(db::BlockText(b).begin(), db::BlockText(b).end());
      r = h.next;
    }
    return text.substr(0, text.find('\x1a'));
  }
  db::Block title_{};
};

TEST_F(CopyProgramTest, OtherStationStatesChangeNothing) {
  for (uint8_t state : {0, 2, 3}) {
    SetUpWrittenDocument("Titel\r\n", state);
    Work("body");
    const std::string before = Snapshot();
    EXPECT_EQ(RunCopy(), "<I>") << int{state};
    EXPECT_EQ(Snapshot(), before) << int{state};
    EXPECT_FALSE(ErrorFlag());
  }
}

TEST_F(CopyProgramTest, TextsOfTheNewDocument) {
  const std::string fill(240, 'b');  // 247 minus the 7 bytes of the title line
  struct Case {
    uint16_t skip;
    bool cr_only;
    const char* stored_title;
    std::string work;
    std::string text;
    uint16_t term_last;
  } cases[] = {
      {0, false, "Titel\r\n", "", "Titel\r\n", 5},
      {0, false, "Titel\r\n", "Text\r\nmehr\r\n", "Titel\r\nText\r\nmehr\r\n", 5},
      {0, false, "Titel\r\n", fill, "Titel\r\n" + fill, 5},
      {0, false, "Titel\r\n", fill + "c", "Titel\r\n" + fill + "c", 6},
      {0, false, "Titel\r\n", std::string(600, 'd'), "Titel\r\n" + std::string(600, 'd'), 7},
      {3, false, "Titel\r\n", "HDRbody", "HDRTitel\r\nbody", 5},
      {0, false, "Titel\r\n",
       "ab\x1a"
       "cd",
       "Titel\r\nab", 5},
      {0, false, "Titel\r\n", std::string(130, 'e'), "Titel\r\n" + std::string(130, 'e'), 5},
      {0, true, "Titel\r\n", "x", "Titel\rx", 5},
      {0, false, "Titel\r", "x", "Titel\r\nx", 5},
  };
  for (const Case& c : cases) {
    UseConfig(c.skip, c.cr_only);
    SetUpWrittenDocument(c.stored_title);
    Work(c.work);
    db::AccessRecord expected_access = Access(0);
    db::SetTermLast(expected_access, c.term_last);
    EXPECT_EQ(RunCopy(), kCopying) << c.work;
    EXPECT_EQ(ChainText(), c.text) << c.work;
    EXPECT_EQ(Access(0), expected_access) << c.work;
    EXPECT_FALSE(ErrorFlag());
  }
}

// The text that comes back must fit in DOC.KV0: the document's own record
// takes its first block, every further block needs a free record up to
// 32768. A text that does not fit is not copied: the document keeps its
// title line and the text stays in the work file.
TEST_F(CopyProgramTest, TextMustFitInTheDocumentFile) {
  dir_.SkipDatabaseCheck("DOC.KV0 up to its last record laid out by hand");
  const std::string fill(240, 'b');  // with the title line, one full block
  struct Case {
    uint16_t doc_last;
    std::string work;
    bool fits;
  } cases[] = {
      {db::kMapCoverage, fill, true},
      {db::kMapCoverage, fill + "c", false},
      {db::kMapCoverage - 1, fill + "c", true},
      {db::kMapCoverage - 1, fill + fill + "ccccccc" + "c", false},
  };
  for (const Case& c : cases) {
    SetUpWrittenDocument();
    db::AccessRecord a = Access(0);
    db::SetDocLast(a, c.doc_last);
    PutAccess(0, a);
    PutBlock("DOC.KV0", c.doc_last, db::FreeBlock());
    Work(c.work);
    const std::string before = Snapshot();
    const std::string out = RunCopy("\n");
    if (c.fits) {
      EXPECT_EQ(out, kCopying) << c.doc_last << " " << c.work.size();
      EXPECT_EQ(ChainText(), "Titel\r\n" + c.work);
      continue;
    }
    EXPECT_EQ(out, kCopying + "Datenbank voll: Platz f\201r h\224chstens " +
                       (c.doc_last == db::kMapCoverage ? "247" : "494") +
                       " Zeichen\r\nDas Dokument beh\204lt nur seinen Titel; der Text steht in "
                       "A:WORK0.TXT\r\nNotieren Sie die Fehlermeldung\r\nund dr\201cken Sie "
                       "RETURN\r\n")
        << c.doc_last << " " << c.work.size();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(FileBytes("WORK0.TXT"), c.work);
  }
}

TEST_F(CopyProgramTest, MissingWorkFileKeepsTheTitle) {
  SetUpWrittenDocument();
  const std::string before = Snapshot();
  EXPECT_EQ(RunCopy(), kCopying + "Dokument gel\224scht\r\n");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CopyProgramTest, WorkFileEndingInsideTheHeaderWritesNothing) {
  UseConfig(10, false);
  SetUpWrittenDocument();
  Work("abc");
  const std::string before = Snapshot();
  EXPECT_EQ(RunCopy(), kCopying);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CopyProgramTest, MissingAccessFileIsReported) {
  EXPECT_EQ(RunCopy("\n"),
            "<I>Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n"
            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n");
  EXPECT_TRUE(ErrorFlag());
}

// DUMMY1.KV0 is created when it is missing; a failing creation stops the copy.
TEST_F(CopyProgramTest, MissingDummyFileIsCreated) {
  SetUpWrittenDocument();
  Work("body");
  std::remove(Host("DUMMY1.KV0").c_str());
  const std::string term = FileBytes("TERM.KV0");
  const std::string access = FileBytes("ACCESS.KV0");
  ArmFault(FileStep::kCreate, 1, kFailed);
  EXPECT_EQ(RunCopy("\n"), kCopying +
                               "Fehler beim \231ffnen der Datei: A:DUMMY1.KV0 255\r\n"
                               "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n");
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(FileBytes("TERM.KV0"), term);
  EXPECT_EQ(FileBytes("ACCESS.KV0"), access);

  ClearFaults();
  EXPECT_EQ(RunCopy(), kCopying);
  EXPECT_EQ(ChainText(false), "Titel\r\nbody");
  EXPECT_EQ(FileBytes("DUMMY1.KV0").substr(0, 5 * 256), std::string(5 * 256, '\0'));
  EXPECT_EQ(Block("DUMMY1.KV0", 5), Block("TERM.KV0", 5));
}

// A station row that points at an administration record or past the used
// part of TERM.KV0 is damage, not a place to write.
TEST_F(CopyProgramTest, StationRowOutsideTheUsedTermRecords) {
  for (uint16_t first : {0, 4, 6}) {
    SetUpWrittenDocument();
    db::AccessRecord a = Access(0);
    db::SetStationRow(a, 0, db::StationRow{5, first, 1});
    PutAccess(0, a);
    Work("body");
    const std::string before = Snapshot();
    const std::string out = RunCopy("\n");
    EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:ACCESS.KV0  16\r\n"), std::string::npos);
    EXPECT_TRUE(ErrorFlag());
    EXPECT_EQ(Snapshot(), before) << first;
  }
}

// Every file step of a copy of three blocks, failed in turn: the uniform
// report and the error flag; record 5 and the ACCESS header change only at
// the finish, after all other blocks are in place.
TEST_F(CopyProgramTest, EveryFailedStepIsReportedAndTheFirstBlockWaits) {
  const std::string body(600, 'f');
  for (FileStep step : {FileStep::kOpen, FileStep::kRead, FileStep::kWrite, FileStep::kClose}) {
    SetUpWrittenDocument();
    Work(body);
    ClearFaults();
    RunCopy();
    const uint32_t steps = StepCount(step);
    ASSERT_GT(steps, 0u);
    for (uint32_t n = 1; n <= steps; ++n) {
      SetUpWrittenDocument();
      Work(body);
      const db::AccessRecord access_before = Access(0);
      ClearFaults();
      ArmFault(step, n,
               step == FileStep::kOpen || step == FileStep::kClose ? kFailed : kWriteFailed);
      const std::string out = RunCopy("\n");
      ClearFaults();
      // The configuration is read before the copy; its close is not checked.
      if (out.find("KVSYS.COM") != std::string::npos ||
          (step == FileStep::kClose && n == 1 && !ErrorFlag())) {
        continue;
      }
      EXPECT_TRUE(ErrorFlag()) << static_cast<int>(step) << " " << n;
      EXPECT_NE(out.find("\r\nNotieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN"),
                std::string::npos)
          << static_cast<int>(step) << " " << n;
      const bool first_written = Block("TERM.KV0", 5) != title_;
      if (first_written) {
        EXPECT_EQ(ChainText(false), "Titel\r\n" + body) << n;
      }
      if (Access(0) != access_before) {
        EXPECT_TRUE(first_written) << n;
      }
    }
  }
}

// A work file whose size cannot be told is a read error, not an empty text
// that would leave the document with its title alone.
TEST_F(CopyProgramTest, WorkFileOfUnknownSizeIsAReadError) {
  ResetRunState();
  console_ = StringConsole("\n");
  SetConsole(&console_);
  RecordFile not_open;  // keeps the name of the failed open
  ASSERT_NE(not_open.Open("A:WORK0.TXT", db::kWorkRecordSize), kOk);
  copydoc::WorkFileReader reader(not_open);
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_TRUE(reader.ended());
  EXPECT_TRUE(ErrorFlag());
  const std::string report =
      "Schreib/Lesefehler auf Datei: A:WORK0.TXT   4\r\n"
      "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n";
  EXPECT_EQ(console_.output(), report);
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_EQ(console_.output(), report);  // reported once
}

}  // namespace
}  // namespace kv::test
