#include "db/data_disk.h"

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "db/database.h"
#include "platform/fault.h"
#include "tests/db/db_fixture.h"

namespace kv::test {
namespace {

using db::DataDisk;
using db::DiskFile;
using Step = db::DiskStatus::Step;

class DataDiskTest : public DbDirTest {
 protected:
  void TearDown() override {
    ClearFaults();
    DbDirTest::TearDown();
  }
};

TEST_F(DataDiskTest, OpensByTheFormatsNamesAndCreatesTheTextFiles) {
  DataDisk disk('A');
  EXPECT_EQ(disk.NameOf(DiskFile::kTerm), "A:TERM.KV0");
  // Missing: opening fails with the name it asked for, creating gives
  // records 0..4 zero.
  const db::DiskStatus missing = disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite);
  EXPECT_EQ(missing.step, Step::kOpen);
  EXPECT_EQ(missing.file, "A:ACCESS.KV0");
  EXPECT_EQ(missing.code, kFailed);
  ASSERT_TRUE(disk.Open(DiskFile::kTerm, DataDisk::Mode::kOpenOrCreate).ok());
  EXPECT_EQ(disk.term().name(), "A:TERM.KV0");
  EXPECT_EQ(disk.term().record_size(), db::kBlockSize);
  ASSERT_TRUE(disk.Close(DiskFile::kTerm).ok());
  EXPECT_EQ(ReadHost(HostFile("TERM.KV0")), std::string(5 * 256, '\0'));
  EXPECT_FALSE(ErrorFlag());  // the handle reports nothing
  EXPECT_EQ(console_.output(), "");
}

// Each failure comes back as a value with its file, record and code; Report
// shows the report the programs show for it.
TEST_F(DataDiskTest, FailuresAreValuesThatReportAsTheProgramsShowThem) {
  db::AccessRecord header = db::PreparedAccessHeader();
  WriteRecord("ACCESS.KV0", 512, 0, header);
  WriteRecord("DOC.KV0", 256, 4, db::EmptyDirectory());
  {
    std::ofstream cut(HostFile("DOC.KV0"), std::ios::binary | std::ios::app);
    cut << "x";  // 5 records and one byte
  }
  DataDisk disk('A');
  ASSERT_TRUE(disk.Open(DiskFile::kDoc, DataDisk::Mode::kReadOnly).ok());
  const db::DiskStatus damaged = disk.CheckWholeRecords(DiskFile::kDoc);
  EXPECT_EQ(damaged.step, Step::kReadWrite);
  EXPECT_EQ(damaged.file, "A:DOC.KV0");
  EXPECT_EQ(damaged.record, 5u);  // the cut record
  EXPECT_EQ(damaged.code, db::kDamagedRecord);

  ASSERT_TRUE(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite).ok());
  ArmFault(FileStep::kRead, 1, kReadFailed);
  const db::DiskStatus read = disk.ReadAccessHeader();
  EXPECT_EQ(read.step, Step::kReadWrite);
  EXPECT_EQ(read.file, "A:ACCESS.KV0");
  EXPECT_EQ(read.record, 0u);
  EXPECT_EQ(read.code, kReadFailed);
  EXPECT_EQ(console_.output(), "");

  console_.AddInput("\r\n");
  EXPECT_FALSE(db::Report(read));
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(console_.output().rfind("Schreib/Lesefehler auf Datei: A:ACCESS.KV0   2\r\n", 0), 0u);
  ClearErrorFlag();
  EXPECT_TRUE(db::Report(disk.ReadAccessHeader()));
  EXPECT_EQ(disk.access_header(), header);
}

// A rename that failed names the file without a code; a failure met after
// another by the same step (a close after a failed sync) is shown after it.
TEST_F(DataDiskTest, ARenameFailureAndTheFailuresAfterItReportInTheirOrder) {
  db::DiskStatus status{Step::kRename, "A:NEWINV.KV0", 0, kFailed, {}};
  status = db::DiskStatus::Then(std::move(status), db::DiskStatus::Ok());
  status = db::DiskStatus::Then(std::move(status), {Step::kClose, "A:INV.KV0", 0, kFailed, {}});
  EXPECT_EQ(db::DiskStatus::Then(db::DiskStatus::Ok(), status).file, "A:NEWINV.KV0");
  console_.AddInput("\r\n");
  console_.AddInput("\r\n");
  EXPECT_FALSE(db::Report(status));
  EXPECT_TRUE(ErrorFlag());
  const std::string out = console_.output();
  const size_t rename = out.find("Fehler beim \231ffnen der Datei: A:NEWINV.KV0\r\nNotieren Sie");
  const size_t close = out.find("Fehler bei Dateiabschluss: A:INV.KV0 255\r\n");
  EXPECT_EQ(rename, 0u) << out;
  EXPECT_NE(close, std::string::npos) << out;
  EXPECT_LT(rename, close);
}

// A commit cut off after its ACCESS step: the next program's handle puts the
// count into the database header and clears it, and leaves DOC.KV0 as open
// or closed as it found it (the search keeps it open).
TEST_F(DataDiskTest, FinishesACommitThatWasCutOffAndLeavesDocAsItWas) {
  for (const bool doc_open : {false, true}) {
    db::AccessRecord access = db::PreparedAccessHeader();
    db::SetDocLast(access, 9);
    db::SetCountToCommit(access, 3);
    WriteRecord("ACCESS.KV0", 512, 0, access);
    db::Block header{};
    db::SetUpdateField(header, 7);
    WriteRecord("DOC.KV0", 256, db::kHeaderRecord, header);
    DataDisk disk('A');
    ASSERT_TRUE(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite).ok());
    if (doc_open) {
      ASSERT_TRUE(disk.Open(DiskFile::kDoc, DataDisk::Mode::kReadWrite).ok());
    }
    ASSERT_TRUE(disk.ReadAccessHeader().ok());
    ASSERT_TRUE(disk.FinishUpdateCommit().ok());
    EXPECT_EQ(disk.IsOpen(DiskFile::kDoc), doc_open);
    ASSERT_TRUE(disk.Close(DiskFile::kAccess).ok());
    ASSERT_TRUE(disk.Close(DiskFile::kDoc).ok());
    const db::Block done = HostBlock("DOC.KV0", db::kHeaderRecord);
    EXPECT_EQ(db::SearchableCount(done), 3);
    EXPECT_EQ(db::IndexedMax(done), 9);
    EXPECT_EQ(db::IndexedMaxCopy(done), 9);
    EXPECT_EQ(db::UpdateFieldCopy(done), 7);
    EXPECT_EQ(db::CountToCommit(Access(0)), std::nullopt);
    // Nothing left to finish: no file step at all.
    ASSERT_TRUE(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite).ok());
    ASSERT_TRUE(disk.ReadAccessHeader().ok());
    ASSERT_TRUE(disk.FinishUpdateCommit().ok());
    EXPECT_FALSE(disk.IsOpen(DiskFile::kDoc));
  }
  EXPECT_EQ(console_.output(), "");
}

// The pending list the header counts, appended and walked through the handle.
TEST_F(DataDiskTest, WalksThePendingListItsHeaderCounts) {
  WriteRecord("ACCESS.KV0", 512, 0, db::PreparedAccessHeader());
  DataDisk disk('A');
  ASSERT_TRUE(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite).ok());
  ASSERT_TRUE(disk.ReadAccessHeader().ok());
  for (uint16_t k = 1; k <= 3; ++k) {
    ASSERT_TRUE(
        db::AppendPendingEntry(disk.access(), k, {static_cast<uint16_t>(k + 4), 0, k, 'A'}));
  }
  db::SetPendingCount(disk.access_header(), 3);
  db::PendingWalk walk = disk.Pending(db::PendingWalk::Order::kNewestFirst, 2);
  db::PendingEntry e;
  ASSERT_TRUE(walk.Next(e));
  EXPECT_EQ(e.document, 7);
  ASSERT_TRUE(walk.Next(e));
  EXPECT_EQ(e.document, 6);
  EXPECT_FALSE(walk.Next(e));
  EXPECT_EQ(walk.left(), 1);
}

// The commit point: the texts and the map written and made durable, then the
// pending list's records (one rewritten in place, one past the end, with no
// barrier between them: no list record points at another), then the header
// that counts them; a second write-out with nothing new changes nothing.
TEST_F(DataDiskTest, AWriteOutMakesTheTextsDurableThenTheEntriesThenTheirHeader) {
  WriteRecord("ACCESS.KV0", db::kAccessRecordSize, 1, db::AccessRecord{});
  WriteRecord("DOC.KV0", db::kBlockSize, 4, db::EmptyDirectory());
  DataDisk disk('A');
  ASSERT_TRUE(disk.Open(DiskFile::kDoc, DataDisk::Mode::kReadWrite).ok());
  ASSERT_TRUE(disk.Open(DiskFile::kTerm, DataDisk::Mode::kOpenOrCreate).ok());
  ASSERT_TRUE(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite).ok());
  ASSERT_TRUE(disk.WriteOut(true).ok());
  db::AccessRecord list{};
  list.fill('e');
  ASSERT_EQ(disk.term().Write(5, db::Block{}), kOk);
  ASSERT_EQ(disk.doc().Write(4, db::EmptyDirectory()), kOk);
  ASSERT_TRUE(disk.WriteListRecord(1, list).ok());
  ASSERT_TRUE(disk.WriteListRecord(2, list).ok());
  db::SetPendingCount(disk.access_header(), 128);
  ASSERT_TRUE(disk.WriteAccessHeader().ok());
  ClearFaults();
  LogHostChanges(true);
  ASSERT_TRUE(disk.WriteOut(false).ok());
  const std::vector<std::string> first = HostChangeLog();
  ClearFaults();
  ASSERT_TRUE(disk.WriteOut(true).ok());
  const std::vector<std::string> second = HostChangeLog();
  LogHostChanges(false);
  EXPECT_EQ(first,
            (std::vector<std::string>{"write TERM.KV0", "write DOC.KV0", "fsync TERM.KV0",
                                      "fsync DOC.KV0", "write ACCESS.KV0", "write ACCESS.KV0",
                                      "fsync ACCESS.KV0", "write ACCESS.KV0", "fsync ACCESS.KV0"}));
  EXPECT_EQ(second, std::vector<std::string>{});
}

}  // namespace
}  // namespace kv::test
