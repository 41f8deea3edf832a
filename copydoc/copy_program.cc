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
#include "db/damage.h"
#include "db/database.h"
#include "db/room.h"
#include "platform/session_lock.h"

namespace kv {
namespace {

constexpr std::string_view kCopying = "Dokument wird in die Datenbank kopiert. Bitte warten ...";
constexpr std::string_view kDocumentDeleted = "Dokument gel\224scht";
constexpr std::string_view kTitleOnly =
    "Das Dokument beh\204lt nur seinen Titel; der Text steht in ";

// The files of the run; each closed at the end only when it was opened.
struct CopyRun {
  std::string access_name = DbName(db::kAccessFile);
  std::string term_name = DbName(db::kTermFile);
  std::string dummy_name = DbName(db::kDummy1File);
  std::string work_name = WorkFileName();
  std::string doc_name = DbName(db::kDocFile);
  RecordFile access, term, dummy, work, doc;

  // The end of the copy: the text reaches the disk before the ACCESS header
  // that points to it (each made durable).
  void Commit() {
    if (term.IsOpen()) CheckReadWrite(term, term.Sync());
    if (!ErrorFlag() && dummy.IsOpen()) CheckReadWrite(dummy, dummy.Sync());
    if (!ErrorFlag() && access.IsOpen()) CheckReadWrite(access, access.Sync());
  }

  ~CopyRun() {
    CloseChecked(doc);
    CloseChecked(work);
    CloseChecked(term);
    CloseChecked(dummy);
    CloseChecked(access);
  }
};

// The length of the text the copy would store: the header bytes, the title
// line of the title block and the body. nullopt after a reported error, or
// when the title block is not one the copy would take (it reports that).
std::optional<uint64_t> MeasureText(CopyRun& run, const db::AccessRecord& header, uint16_t first) {
  if (first < db::kFirstDataRecord || first > db::TermLast(header)) return std::nullopt;
  db::Block title_block{};
  if (!CheckReadWrite(run.term, run.term.Read(first, title_block))) return std::nullopt;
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
  OpenRead256(run.doc, run.doc_name);
  if (ErrorFlag()) return false;
  bool fits = false;
  uint64_t fitting = 0;
  if (!db::TextFits(db::RoomFiles{run.doc, run.doc.name(), run.term, run.term.name(), run.access,
                                  run.access.name()},
                    header, row.document, *bytes, fits, fitting)) {
    return false;
  }
  if (fits) return true;
  Write(msg::kNoRoomFor);
  WriteNumber(static_cast<long>(fitting));
  WriteLine(msg::kNoRoomUnit);
  Write(kTitleOnly);
  WriteLine(run.work_name);
  ErrorPause();
  return false;
}

void CopyDocument(CopyRun& run, db::AccessRecord& header, const db::StationRow& row) {
  if (!FileExists(run.work_name)) {
    WriteLine(kDocumentDeleted);
    return;
  }
  if (!CheckOpen(run.work, run.work.Open(run.work_name, db::kWorkRecordSize))) return;
  if (!TextFits(run, header, row)) return;
  const uint16_t first = row.term_record;
  copydoc::CopyFiles files{run.term, run.dummy, run.access, header};
  copydoc::CopyWorkFileToChain(files, run.work, first);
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
  OpenRead512(run.access, run.access_name);
  if (ErrorFlag() || !db::CheckWholeRecords(run.access)) return 0;
  db::AccessRecord header{};
  if (!CheckReadWrite(run.access, run.access.Read(0, header))) return 0;
  const db::StationRow row = db::GetStationRow(header, Disk().station);
  if (row.state != db::kStationNewDocument) return 0;

  ClearScreen();
  WriteLine(kCopying);
  OpenOrCreate256(run.term, run.term_name);
  if (!ErrorFlag() && db::CheckWholeRecords(run.term)) {
    OpenOrCreate256(run.dummy, run.dummy_name);
  }
  // The ACCESS header points at the new text's first TERM.KV0 record.
  run.access.PointsInto(run.term);
  if (!ErrorFlag()) CopyDocument(run, header, row);
  if (!ErrorFlag()) run.Commit();
  return 0;
}

}  // namespace kv
