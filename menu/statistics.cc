#include "menu/statistics.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/database.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {
namespace {

void ShowDocumentFile() {
  const std::string name = DbName(db::kDocFile);
  if (!FileExists(name)) return;
  RecordFile doc;
  OpenRead256(doc, name);
  if (ErrorFlag()) return;
  db::Block header{};
  if (CheckReadWrite(doc, doc.Read(db::kHeaderRecord, header))) {
    const auto title = db::DatabaseTitle(header);
    Write(text::kDatabaseName);
    WriteLine(std::string_view(reinterpret_cast<const char*>(title.data()), title.size()));
    Write(text::kSearchableDocuments);
    WriteNumber(db::SearchableCount(header));
    WriteLine();
  }
  CloseChecked(doc);
}

void ShowAccessFile() {
  const std::string name = DbName(db::kAccessFile);
  if (!FileExists(name)) return;
  RecordFile access;
  OpenRead512(access, name);
  if (ErrorFlag()) return;
  db::AccessRecord header{};
  const bool read = CheckReadWrite(access, access.Read(0, header));
  CloseChecked(access);
  if (!read || ErrorFlag()) return;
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
  ShowDocumentFile();
  if (ErrorFlag()) return;
  ShowAccessFile();
  if (ErrorFlag()) return;
  WriteLine();
  Write(text::kReturnToMenu);
  ReadLine(kMaxTypedChars);
  DrawMenuScreen();
}

}  // namespace kv::menu
