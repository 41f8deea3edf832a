#include "menu/preparation.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/data_disk.h"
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

// The new DOC.KV0 (an old one removed first): the reserved record, the
// database header and the empty directory of the free-record map.
void CreateDocFile(db::DataDisk& disk, const db::Block& header) {
  disk.Remove(db::DiskFile::kDoc);
  db::Report(disk.Open(db::DiskFile::kDoc, db::DataDisk::Mode::kCreate));
  if (ErrorFlag()) return;
  RecordFile& doc = disk.doc();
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
  using db::DiskFile;
  db::DataDisk disk(Disk().drive);
  const std::string access_name = disk.NameOf(DiskFile::kAccess);
  disk.Remove(DiskFile::kAccess);
  CheckReadWrite(access_name, SyncFolderOf(access_name));
  if (!ErrorFlag()) CreateDocFile(disk, header);
  if (!ErrorFlag()) {
    disk.Remove(DiskFile::kTerm);
    disk.Remove(DiskFile::kDummy1);
    db::Report(disk.Open(DiskFile::kTerm, db::DataDisk::Mode::kCreate));
  }
  if (!ErrorFlag()) db::Report(disk.Open(DiskFile::kDummy1, db::DataDisk::Mode::kCreate));
  if (!ErrorFlag()) disk.Remove(DiskFile::kIndex);

  // Each created file made durable before it is closed.
  constexpr DiskFile kCreated[] = {DiskFile::kDoc, DiskFile::kTerm, DiskFile::kDummy1};
  for (const DiskFile f : kCreated) {
    if (!ErrorFlag() && disk.IsOpen(f)) db::Report(disk.Sync(f));
  }
  for (const DiskFile f : kCreated) db::Report(disk.Close(f));
  const std::string doc_name = disk.NameOf(DiskFile::kDoc);
  if (!ErrorFlag()) CheckReadWrite(doc_name, SyncFolderOf(doc_name));
  if (!ErrorFlag()) CreateAccessFile();
  if (!ErrorFlag()) {
    DrawMenuScreen();
    ShowPrepared();
  }
}

}  // namespace kv::menu
