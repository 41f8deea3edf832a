#include "update/update_program.h"

#include "common/batch.h"
#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/session_lock.h"
#include "update/phase1.h"
#include "update/phase2.h"
#include "update/phase3.h"
#include "update/phase4.h"

namespace kv {
namespace {

constexpr std::string_view kSubtitle = "  Suchindex-\232berarbeitung";
// The underline of the subtitle is one dash longer than the subtitle.
constexpr std::string_view kSubtitleDashes = "--------------------------";
static_assert(kSubtitleDashes.size() == 26);

}  // namespace

bool StartRun(UpdateRun& run, char drive) {
  ClearErrorFlag();
  if (!LoadConfiguration()) return false;
  InitDiskSelection();
  if (drive != 0) Disk().drive = drive;
  db::DataDisk& disk = run.disk;
  disk.Select(Disk().drive);
  db::Report(disk.Open(db::DiskFile::kAccess, db::DataDisk::Mode::kReadWrite));
  if (disk.IsOpen(db::DiskFile::kAccess) &&
      db::Report(disk.CheckWholeRecords(db::DiskFile::kAccess)) &&
      db::Report(disk.ReadAccessHeader())) {
    db::Report(disk.FinishUpdateCommit());
  }
  return true;
}

namespace {

void ShowUpdateBanner() {
  ClearScreen();
  Write(msg::kBannerTitle);
  WriteLine(kSubtitle);
  Write(msg::kBannerDashes);
  WriteLine(kSubtitleDashes);
  WriteLine();
  WriteLine("Phase 1");
}

}  // namespace

namespace {

// The marker the run leaves. A run that failed in phase 2 or 3 has changed
// neither the index nor the texts (the new index is only a work file until
// phase 4), so it leaves 0 as a failure in phase 1 does: the search goes on
// with the index as it stands, LOESCHEN can make room, and the next run
// begins with phase 1 all the same. Only a failure in phase 4, which may
// have replaced a part of the database, keeps the search locked.
uint8_t MarkerAtEnd(const UpdateRun& run) {
  if (ErrorFlag() && run.phases_completed < 3) return 0;
  return static_cast<uint8_t>(run.phases_completed);
}

}  // namespace

void EndRun(UpdateRun& run) {
  using db::DiskFile;
  db::DataDisk& disk = run.disk;
  db::Report(disk.Close(DiskFile::kAccess));
  db::Report(disk.Open(DiskFile::kDoc, db::DataDisk::Mode::kReadWrite));
  if (disk.IsOpen(DiskFile::kDoc)) {
    if (db::Report(disk.ReadDocHeader())) {
      db::SetProgressMarker(disk.doc_header(), MarkerAtEnd(run));
      if (db::Report(disk.WriteDocHeader())) db::Report(disk.Sync(DiskFile::kDoc));
    }
    db::Report(disk.Close(DiskFile::kDoc));
  }
  if (run.all_done) {
    WriteReturnBatch(kUpdateBackToMenu);
  } else if (ErrorFlag() && InputEnded()) {
    // The error pause met the end of the input: nobody is there to see a
    // further run fail the same way, so the chain stops instead of looping.
    WriteReturnBatch(kStopChain);
  } else if (ErrorFlag()) {
    // A run that ended with an error report is not started again: it would
    // most likely fail the same way. The menu comes back, and the next
    // UEBERarbeiten goes on with the entries still waiting.
    WriteReturnBatch(kUpdateBackToMenu);
  } else {
    WriteReturnBatch(kUpdateRunAgain);
  }
}

void RunPhases(UpdateRun& run) {
  run.phases_completed = 0;
  if (!ErrorFlag()) RunPhase1(run);
  if (ErrorFlag()) return;
  run.phases_completed = 1;
  RunPhase2(run);
  if (ErrorFlag()) return;
  run.phases_completed = 2;
  RunPhase3(run);
  if (ErrorFlag()) return;
  run.phases_completed = 3;
  RunPhase4(run);
  if (ErrorFlag()) return;
  run.phases_completed = 4;
}

int RunUpdateProgram() {
  SessionGuard session;
  if (!session.Claim(0)) return kInUseExitStatus;
  UpdateRun run;
  if (!StartRun(run)) {
    // Without a configuration there is no data disk and no terminal: the
    // error line is all, and the run of programs stops here.
    WriteReturnBatch(kStopChain);
    return 0;
  }
  // The access file has only been read so far.
  if (!session.Claim(run.disk.drive())) return kInUseExitStatus;
  ShowUpdateBanner();
  RunPhases(run);
  EndRun(run);
  TheConsole().Flush();
  return 0;
}

}  // namespace kv
