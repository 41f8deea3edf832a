#include "menu/entry_files.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"

namespace kv::menu {

using db::DataDisk;
using db::DiskFile;

EntryFiles::EntryFiles() : disk(Disk().drive) {}

// Each open checks the error flag afterwards as well, so that a dialog
// that has reported an error goes no further.
bool EntryFiles::OpenDoc() {
  if (disk.IsOpen(DiskFile::kDoc)) return true;
  db::Report(disk.Open(DiskFile::kDoc, DataDisk::Mode::kReadWrite));
  return !ErrorFlag() && db::Report(disk.CheckWholeRecords(DiskFile::kDoc)) &&
         db::Report(disk.ReadDocHeader());
}

bool EntryFiles::OpenTermAndDummy() {
  db::Report(disk.Open(DiskFile::kTerm, DataDisk::Mode::kOpenOrCreate));
  if (ErrorFlag() || !db::Report(disk.CheckWholeRecords(DiskFile::kTerm))) return false;
  db::Report(disk.Open(DiskFile::kDummy1, DataDisk::Mode::kOpenOrCreate));
  return !ErrorFlag();
}

bool EntryFiles::OpenAccess() {
  db::Report(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite));
  return !ErrorFlag() && db::Report(disk.CheckWholeRecords(DiskFile::kAccess));
}

db::TermChainWriter EntryFiles::NewTextWriter(uint16_t first, uint16_t owner) {
  db::Block block{};
  db::EncodeBlockHeader(block, db::TextBlockHeader(1, 0, owner));
  return db::TermChainWriter(db::TermFiles{disk.term(), disk.dummy1(), disk.access_header()}, first,
                             block, db::DummyCopy::kMenuBlocks, false);
}

bool EntryFiles::WriteRegistration() {
  return db::Report(disk.WriteListRecord(pending_record, pending)) &&
         db::Report(disk.WriteAccessHeader());
}

bool EntryFiles::WriteOut(bool durable) {
  // The entries are durable before a line confirms them, the texts and the
  // map they point at before them.
  return db::Report(disk.WriteOut(durable));
}

void EntryFiles::CloseAll() {
  if (!ErrorFlag()) WriteOut(true);
  db::Report(disk.Close(DiskFile::kDoc));
  CloseChecked(source);
  db::Report(disk.Close(DiskFile::kTerm));
  db::Report(disk.Close(DiskFile::kDummy1));
  db::Report(disk.Close(DiskFile::kAccess));
}

}  // namespace kv::menu
