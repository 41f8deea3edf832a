#include "copydoc/copy_program.h"

#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "copydoc/chain_copy.h"
#include "copydoc/work_file_reader.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "db/room.h"
#include "platform/session_lock.h"

namespace kv {
namespace {

constexpr std::string_view kCopying = "Dokument wird in die Datenbank kopiert. Bitte warten ...";
constexpr std::string_view kDocumentDeleted = "Dokument gel\224scht";
constexpr std::string_view kTitleOnly =
    "Das Dokument beh\204lt nur seinen Titel; der Text steht in ";

// The files of the run: the data disk's (ACCESS.KV0, TERM.KV0, DUMMY1.KV0,
// DOC.KV0) and the work file; each closed at the end only when it was opened.
struct CopyRun {
  db::DataDisk disk{Disk().drive};
  RecordFile work;

  ~CopyRun() {
    db::Report(disk.Close(db::DiskFile::kDoc));
    CloseChecked(work);
    db::Report(disk.Close(db::DiskFile::kTerm));
    db::Report(disk.Close(db::DiskFile::kDummy1));
    db::Report(disk.Close(db::DiskFile::kAccess));
  }
};

// The length of the text the copy would store: the header bytes, the title
// line of the title block and the body. nullopt after a reported error, or
// when the title block is not one the copy would take (it reports that).
std::optional<uint64_t> MeasureText(CopyRun& run, const db::AccessRecord& header, uint16_t first) {
  if (first < db::kFirstDataRecord || first > db::TermLast(header)) return std::nullopt;
  db::Block title_block{};
  if (!CheckReadWrite(run.disk.term(), run.disk.term().Read(first, title_block))) {
    return std::nullopt;
  }
  uint64_t bytes = Config().LineEndCrOnly() ? 0 : 1;
  for (uint8_t c : db::BlockText(title_block)) {
    if (c == db::kTextEnd) break;
    ++bytes;
    if (c == '\r') break;
  }
  copydoc::WorkFileReader reader(run.work);
  while (reader.Next()) ++bytes;
  if (ErrorFlag()) return std::nullopt;
  return bytes;
}

// The text fits in DOC.KV0 beside the other waiting texts. Otherwise says so,
// waits for RETURN and answers false: the document keeps its title line.
bool TextFits(CopyRun& run, const db::AccessRecord& header, const db::StationRow& row) {
  const std::optional<uint64_t> bytes = MeasureText(run, header, row.term_record);
  if (!bytes) return !ErrorFlag();  // the copy reports the damage
  db::Report(run.disk.Open(db::DiskFile::kDoc, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag()) return false;
  bool fits = false;
  uint64_t fitting = 0;
  db::DataDisk& disk = run.disk;
  if (!db::TextFits(db::RoomFiles{disk.doc(), disk.term(), disk.access()}, header, row.document,
                    *bytes, fits, fitting)) {
    return false;
  }
  if (fits) return true;
  Write(msg::kNoRoomFor);
  WriteNumber(static_cast<long>(fitting));
  WriteLine(msg::kNoRoomUnit);
  Write(kTitleOnly);
  WriteLine(run.work.name());
  ErrorPause();
  return false;
}

void CopyDocument(CopyRun& run, db::AccessRecord& header, const db::StationRow& row) {
  const std::string work_name = WorkFileName();
  if (!FileExists(work_name)) {
    WriteLine(kDocumentDeleted);
    return;
  }
  if (!CheckOpen(run.work, run.work.Open(work_name, db::kWorkRecordSize))) return;
  if (!TextFits(run, header, row)) return;
  const uint16_t first = row.term_record;
  copydoc::CopyWorkFileToChain(run.disk, header, run.work, first);
}

}  // namespace

int RunCopyProgram() {
  SessionGuard session;
  if (!session.Claim(0)) return kInUseExitStatus;
  ClearErrorFlag();
  if (!LoadConfiguration()) return 0;
  if (!session.Claim(Config().DefaultDisk())) return kInUseExitStatus;
  StartTerminal();
  InitDiskSelection();

  CopyRun run;
  db::DataDisk& disk = run.disk;
  db::Report(disk.Open(db::DiskFile::kAccess, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag() || !db::Report(disk.CheckWholeRecords(db::DiskFile::kAccess))) return 0;
  if (!db::Report(disk.ReadAccessHeader())) return 0;
  db::AccessRecord& header = disk.access_header();
  const db::StationRow row = db::GetStationRow(header, Disk().station);
  if (row.state != db::kStationNewDocument) return 0;

  ClearScreen();
  WriteLine(kCopying);
  // Opening links them: the ACCESS header points at the new text's first
  // TERM.KV0 record.
  db::Report(disk.Open(db::DiskFile::kTerm, db::DataDisk::Mode::kOpenOrCreate));
  if (!ErrorFlag() && db::Report(disk.CheckWholeRecords(db::DiskFile::kTerm))) {
    db::Report(disk.Open(db::DiskFile::kDummy1, db::DataDisk::Mode::kOpenOrCreate));
  }
  if (!ErrorFlag()) CopyDocument(run, header, row);
  // The end of the copy: the text reaches the disk before the ACCESS header
  // that points to it (each made durable).
  if (!ErrorFlag()) db::Report(disk.WriteOut(true));
  return 0;
}

}  // namespace kv
