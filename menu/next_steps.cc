#include "menu/next_steps.h"

#include <string>

#include "common/batch.h"
#include "common/command.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "platform/console.h"
#include "platform/record_file.h"

namespace kv::menu {
namespace {

bool g_first_steps_shown = false;

bool AtTerminal() { return TheConsole().IsTerminal(); }

bool Prepared() { return db::DiskPrepared(DbName(db::kAccessFile)); }

// Line `line` cleared, then `text` (no bell: these lines report, they do not
// refuse).
void ShowNote(uint8_t line, std::string_view text) {
  ClearLine(line);
  Write(text);
}

// The two headers of the selected disk read without a report: the summary
// is left out when a file cannot be read (the commands report it when they
// need it).
bool ReadHeadersQuietly(db::DataDisk& disk) {
  using db::DiskFile;
  for (const DiskFile f : {DiskFile::kDoc, DiskFile::kAccess}) {
    if (!disk.Exists(f) || !disk.Open(f, db::DataDisk::Mode::kReadWrite).ok()) return false;
    const bool read = (f == DiskFile::kDoc ? disk.ReadDocHeader() : disk.ReadAccessHeader()).ok();
    disk.Close(f);
    if (!read) return false;
  }
  return true;
}

}  // namespace

void ShowFirstStepsIfUnprepared() {
  if (!AtTerminal() || Prepared()) return;
  ShowNote(kMessageLine, text::kNotPrepared);
  ShowFirstSteps();
}

void ShowFirstSteps() {
  if (!AtTerminal()) return;
  ShowNote(kNextStepLine, text::kFirstSteps);
  g_first_steps_shown = true;
}

void ClearFirstSteps() {
  if (!g_first_steps_shown) return;
  ClearLine(kNextStepLine);
  g_first_steps_shown = false;
}

void ShowPrepared() {
  if (!AtTerminal()) return;
  std::string line(text::kPreparedDisk);
  line += Disk().drive;
  line += text::kPreparedNext;
  ShowNote(kMessageLine, line);
}

void ShowUpdateSummaryAfterUpdate() {
  if (!AtTerminal() || !MenuBatchLeadsToUpdate()) return;
  db::DataDisk disk(Disk().drive);
  if (!ReadHeadersQuietly(disk)) return;
  const db::Block& header = disk.doc_header();
  const db::AccessRecord& access = disk.access_header();
  // An update that stopped inside its last phase has its own report (the
  // search refuses to start); the numbers would not be the index's.
  const uint8_t phases = db::ProgressMarker(header);
  if (phases != 0 && phases != 4) return;
  const unsigned searchable = db::SearchableCount(header);
  const unsigned waiting = db::PendingCount(access);
  std::string line(text::kIndexUpdated);
  line += std::to_string(searchable);
  line += searchable == 1 ? text::kDocumentSearchable : text::kDocumentsSearchable;
  if (waiting == 0) {
    line += text::kNoneWaiting;
  } else {
    line += ", " + std::to_string(waiting);
    line += waiting == 1 ? text::kOneWaits : text::kSomeWait;
  }
  ShowNote(kMessageLine, line);
}

}  // namespace kv::menu
