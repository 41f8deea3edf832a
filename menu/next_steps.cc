#include "menu/next_steps.h"

#include <string>

#include "common/batch.h"
#include "common/command.h"
#include "common/file_checks.h"
#include "common/screen.h"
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

// Reads record `r` of `name` without a report: the summary is left out when
// the file cannot be read (the commands report it when they need it).
template <typename Record>
bool ReadQuietly(const std::string& name, uint32_t size, uint32_t r, Record& out) {
  if (!FileExists(name)) return false;
  RecordFile file;
  if (file.Open(name, size) != kOk) return false;
  const bool read = file.Read(r, out) == kOk;
  file.Close();
  return read;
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
  db::Block header{};
  db::AccessRecord access{};
  if (!ReadQuietly(DbName(db::kDocFile), db::kBlockSize, db::kHeaderRecord, header) ||
      !ReadQuietly(DbName(db::kAccessFile), db::kAccessRecordSize, 0, access)) {
    return;
  }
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
