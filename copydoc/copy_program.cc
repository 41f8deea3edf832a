#include "copydoc/copy_program.h"

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "copydoc/chain_copy.h"
#include "db/damage.h"
#include "db/database.h"
#include "platform/session_lock.h"

namespace kv {
namespace {

constexpr std::string_view kCopying = "Dokument wird in die Datenbank kopiert. Bitte warten ...";
constexpr std::string_view kDocumentDeleted = "Dokument gel\224scht";

// The files of the run; each closed at the end only when it was opened.
struct CopyRun {
  std::string access_name = DbName(db::kAccessFile);
  std::string term_name = DbName(db::kTermFile);
  std::string dummy_name = DbName(db::kDummy1File);
  std::string work_name = WorkFileName();
  RecordFile access, term, dummy, work;

  // The end of the copy: the text reaches the disk before the ACCESS header
  // that points to it (each made durable).
  void Commit() {
    if (term.IsOpen()) CheckReadWrite(term_name, term.Sync());
    if (!ErrorFlag() && dummy.IsOpen()) CheckReadWrite(dummy_name, dummy.Sync());
    if (!ErrorFlag() && access.IsOpen()) CheckReadWrite(access_name, access.Sync());
  }

  ~CopyRun() {
    CloseChecked(work, work_name);
    CloseChecked(term, term_name);
    CloseChecked(dummy, dummy_name);
    CloseChecked(access, access_name);
  }
};

void CopyDocument(CopyRun& run, db::AccessRecord& header, uint16_t first) {
  if (!FileExists(run.work_name)) {
    WriteLine(kDocumentDeleted);
    return;
  }
  if (!CheckOpen(run.work_name, run.work.Open(run.work_name, db::kWorkRecordSize))) return;
  copydoc::CopyFiles files{run.term,   run.term_name,   run.dummy, run.dummy_name,
                           run.access, run.access_name, header};
  copydoc::CopyWorkFileToChain(files, run.work, run.work_name, first);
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
  if (ErrorFlag() || !db::CheckWholeRecords(run.access, run.access_name)) return 0;
  db::AccessRecord header{};
  if (!CheckReadWrite(run.access_name, run.access.Read(0, header))) return 0;
  const db::StationRow row = db::GetStationRow(header, Disk().station);
  if (row.state != db::kStationNewDocument) return 0;

  ClearScreen();
  WriteLine(kCopying);
  OpenOrCreate256(run.term, run.term_name);
  if (!ErrorFlag() && db::CheckWholeRecords(run.term, run.term_name)) {
    OpenOrCreate256(run.dummy, run.dummy_name);
  }
  if (!ErrorFlag()) CopyDocument(run, header, row.term_record);
  if (!ErrorFlag()) run.Commit();
  return 0;
}

}  // namespace kv
