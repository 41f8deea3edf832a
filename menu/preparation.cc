#include "menu/preparation.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/database.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "menu/next_steps.h"
#include "platform/directory.h"
#include "platform/durability.h"

namespace kv::menu {
namespace {

constexpr size_t kTitleMax = db::kTitleSize;

bool Confirmed() {
  if (!FileExists(DbName(db::kDocFile))) return true;
  ClearLine(14);
  WriteLine(text::kAlreadyDatabase);
  WriteLine(text::kReallyDestroy);
  if (AskYes()) return true;
  ClearLine(kMessageLine);
  WriteLine(text::kNotPreparedNow);
  Write(text::kReturnToMenu);
  ReadLine(kMaxTypedChars);
  DrawMenuScreen();
  return false;
}

std::string ReadDiskTitle() {
  ShowHelpBlock(HelpBlock{text::kDiskTitleHelp, "", "", ""});
  ClearLine(kPromptLine);
  Write(text::kDiskTitlePrompt);
  Write(std::string(kTitleMax, '_'));
  SetCursor(kPromptLine, static_cast<uint8_t>(text::kDiskTitlePrompt.size()));
  return ReadLine(kTitleMax);
}

// A deletion of a file that is not there is no error.
void Delete(std::string_view fixed) { DeleteFile(DbName(fixed)); }

void CreateDocFile(RecordFile& doc, const db::Block& header) {
  const std::string name = DbName(db::kDocFile);
  Delete(db::kDocFile);
  Create256(doc, name);
  if (ErrorFlag()) return;
  if (!CheckReadWrite(doc, doc.Write(db::kReservedRecord, db::ReservedDocRecord()))) return;
  if (!CheckReadWrite(doc, doc.Write(db::kHeaderRecord, header))) return;
  CheckReadWrite(doc, doc.Write(db::kDirectoryRecord, db::EmptyDirectory()));
}

// ACCESS.KV0 is written whole under a name of its own and then takes its
// name, so that a disk holds either no ACCESS.KV0 or the whole new one. The
// reports name ACCESS.KV0.
void CreateAccessFile() {
  const std::string name = DbName(db::kAccessFile);
  const std::string fresh_name = DbName(db::kNewAccessFile);
  RecordFile access;
  if (!CheckOpen(name, access.Create(fresh_name, db::kAccessRecordSize))) return;
  if (CheckReadWrite(name, access.Write(0, db::PreparedAccessHeader()))) {
    CheckReadWrite(name, access.Sync());
  }
  CheckClose(name, access.Close());
  if (!ErrorFlag() && RenameFile(fresh_name, name) != kOk) CheckReadWrite(name, kFailed);
  if (!ErrorFlag()) CheckReadWrite(name, SyncFolderOf(name));
  if (ErrorFlag()) DeleteFile(fresh_name);
}

// Makes a created file durable before it is closed.
void SyncChecked(RecordFile& file) {
  if (!ErrorFlag() && file.IsOpen()) CheckReadWrite(file, file.Sync());
}

}  // namespace

// The disk counts as prepared once ACCESS.KV0 holds its header (see
// db::DiskPrepared), so the old ACCESS.KV0 goes first and the new one is
// written last, after the other files are durable: a preparation cut off at
// any point leaves a disk that is not prepared, and VOR can be done again.
void PrepareDisk() {
  ShowBanner(text::kPreparationSubtitle);
  if (!Confirmed()) return;

  db::Block header{};
  db::SetDatabaseTitle(header, ReadDiskTitle());
  if (Cancelled()) {  // Ctrl-C at the title: the disk stays as it was
    DrawMenuScreen();
    return;
  }

  // The disk is not prepared from here on, durably, before any other file
  // changes.
  RecordFile doc, term, dummy;
  Delete(db::kAccessFile);
  CheckReadWrite(DbName(db::kAccessFile), SyncFolderOf(DbName(db::kAccessFile)));
  if (!ErrorFlag()) CreateDocFile(doc, header);
  if (!ErrorFlag()) {
    Delete(db::kTermFile);
    Delete(db::kDummy1File);
    Create256(term, DbName(db::kTermFile));
  }
  if (!ErrorFlag()) Create256(dummy, DbName(db::kDummy1File));
  if (!ErrorFlag()) Delete(db::kIndexFile);

  SyncChecked(doc);
  SyncChecked(term);
  SyncChecked(dummy);
  CloseChecked(doc);
  CloseChecked(term);
  CloseChecked(dummy);
  if (!ErrorFlag()) CheckReadWrite(DbName(db::kDocFile), SyncFolderOf(DbName(db::kDocFile)));
  if (!ErrorFlag()) CreateAccessFile();
  if (!ErrorFlag()) {
    DrawMenuScreen();
    ShowPrepared();
  }
}

}  // namespace kv::menu
