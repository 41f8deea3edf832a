/*
 * Prints the figures of the current database from its DOC and ACCESS headers, then waits for a
 * typed line and redraws the menu. One DataDisk serves both steps, each opening and closing its
 * own file. A missing file only leaves its lines out, while a raised error flag ends the display
 * before the prompt.
 */
#include "menu/statistics.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {
namespace {

void ShowDocumentFile(db::DataDisk& disk) {
  if (!disk.Exists(db::DiskFile::kDoc)) return;
  db::Report(disk.Open(db::DiskFile::kDoc, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag()) return;
  if (db::Report(disk.ReadDocHeader())) {
    const db::Block& header = disk.doc_header();
    const auto title = db::DatabaseTitle(header);
    Write(text::kDatabaseName);
    WriteLine(std::string_view(reinterpret_cast<const char*>(title.data()), title.size()));
    Write(text::kSearchableDocuments);
    WriteNumber(db::SearchableCount(header));
    WriteLine();
  }
  db::Report(disk.Close(db::DiskFile::kDoc));
}

void ShowAccessFile(db::DataDisk& disk) {
  if (!disk.Exists(db::DiskFile::kAccess)) return;
  db::Report(disk.Open(db::DiskFile::kAccess, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag()) return;
  const bool read = db::Report(disk.ReadAccessHeader());
  db::Report(disk.Close(db::DiskFile::kAccess));
  // The file is already closed here, so a failed close also suppresses the figures; the header is
  // taken from the disk object.
  if (!read || ErrorFlag()) return;
  // Record numbers start at 0, so each file holds one block more than its last number: T = 9 and D
  // = 4 give 10 + 5 = 15 blocks, hence the + 2.
  const db::AccessRecord& header = disk.access_header();
  // Records 0..T of TERM.KV0 and 0..D of DOC.KV0.
  const long size =
      (static_cast<long>(db::TermLast(header)) + db::DocLast(header) + 2) * db::kBlockSize;
  Write(text::kDatabaseSize);
  WriteNumber(size);
  WriteLine(text::kCharacters);
  Write(text::kPendingDocuments);
  WriteNumber(db::PendingCount(header));
  WriteLine();
}

}  // namespace

void ShowStatistics() {
  ShowBanner(text::kStatisticsSubtitle);
  Write(text::kCurrentDisk);
  WriteChar(static_cast<uint8_t>(Disk().drive));
  WriteLine();
  db::DataDisk disk(Disk().drive);
  ShowDocumentFile(disk);
  if (ErrorFlag()) return;
  ShowAccessFile(disk);
  if (ErrorFlag()) return;
  WriteLine();
  Write(text::kReturnToMenu);
  ReadLine(kMaxTypedChars);
  DrawMenuScreen();
}

}  // namespace kv::menu
