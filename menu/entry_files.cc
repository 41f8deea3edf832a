#include "menu/entry_files.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/damage.h"

namespace kv::menu {

EntryFiles::EntryFiles()
    : doc_name(DbName(db::kDocFile)),
      term_name(DbName(db::kTermFile)),
      dummy_name(DbName(db::kDummy1File)),
      access_name(DbName(db::kAccessFile)) {}

bool EntryFiles::OpenDoc() {
  if (doc.IsOpen()) return true;
  OpenRead256(doc, doc_name);
  if (ErrorFlag() || !db::CheckWholeRecords(doc)) return false;
  LinkFiles();
  return CheckReadWrite(doc, doc.Read(db::kHeaderRecord, doc_header));
}

bool EntryFiles::OpenTermAndDummy() {
  if (!term.IsOpen()) OpenOrCreate256(term, term_name);
  if (ErrorFlag() || !db::CheckWholeRecords(term)) return false;
  if (!dummy.IsOpen()) OpenOrCreate256(dummy, dummy_name);
  if (ErrorFlag()) return false;
  LinkFiles();
  return true;
}

bool EntryFiles::OpenAccess() {
  if (!access.IsOpen()) OpenRead512(access, access_name);
  if (ErrorFlag() || !db::CheckWholeRecords(access)) return false;
  LinkFiles();
  return true;
}

void EntryFiles::LinkFiles() {
  // The entries point at the texts and at the records the map gave them
  // (DUMMY1.KV0 is never read: nothing points into it).
  access.PointsInto(term);
  access.PointsInto(doc);
}

db::TermChainWriter EntryFiles::NewTextWriter(uint16_t first, uint16_t owner) {
  db::Block block{};
  db::EncodeBlockHeader(block, db::TextBlockHeader(1, 0, owner));
  return db::TermChainWriter(db::TermFiles{term, term.name(), dummy, dummy.name(), access_header},
                             first, block, db::DummyCopy::kMenuBlocks, false);
}

bool EntryFiles::WriteRegistration() {
  return CheckReadWrite(access, access.Write(pending_record, pending)) &&
         CheckReadWrite(access, access.Write(0, access_header));
}

bool EntryFiles::WriteOut(bool durable) {
  unwritten_documents = 0;
  for (RecordFile* file : {&term, &dummy, &doc}) {
    if (!file->IsOpen()) continue;
    if (!CheckReadWrite(*file, durable ? file->Sync() : file->Flush())) return false;
  }
  // The entries are durable before a line confirms them (the texts and the
  // map they point at are made durable first: see LinkFiles).
  return !access.IsOpen() || CheckReadWrite(access, access.Sync());
}

void EntryFiles::CloseAll() {
  if (!ErrorFlag()) WriteOut(true);
  CloseChecked(doc);
  CloseChecked(source);
  CloseChecked(term);
  CloseChecked(dummy);
  CloseChecked(access);
}

}  // namespace kv::menu
