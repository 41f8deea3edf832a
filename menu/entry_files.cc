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
  if (ErrorFlag() || !db::CheckWholeRecords(doc, doc_name)) return false;
  return CheckReadWrite(doc_name, doc.Read(db::kHeaderRecord, doc_header));
}

bool EntryFiles::OpenTermAndDummy() {
  if (!term.IsOpen()) OpenOrCreate256(term, term_name);
  if (ErrorFlag() || !db::CheckWholeRecords(term, term_name)) return false;
  if (!dummy.IsOpen()) OpenOrCreate256(dummy, dummy_name);
  return !ErrorFlag();
}

bool EntryFiles::OpenAccess() {
  if (!access.IsOpen()) OpenRead512(access, access_name);
  return !ErrorFlag() && db::CheckWholeRecords(access, access_name);
}

db::TermChainWriter EntryFiles::NewTextWriter(uint16_t first, uint16_t owner) {
  db::Block block{};
  db::EncodeBlockHeader(block, db::TextBlockHeader(1, 0, owner));
  return db::TermChainWriter(db::TermFiles{term, term_name, dummy, dummy_name, access_header},
                             first, block, db::DummyCopy::kMenuBlocks, false);
}

bool EntryFiles::WriteRegistration() {
  return CheckReadWrite(access_name, access.Write(pending_record, pending)) &&
         CheckReadWrite(access_name, access.Write(0, access_header));
}

bool EntryFiles::WriteOut(bool durable) {
  struct Part {
    RecordFile& file;
    const std::string& name;
  };
  for (const Part& part : {Part{term, term_name}, Part{dummy, dummy_name}, Part{doc, doc_name},
                           Part{access, access_name}}) {
    if (!part.file.IsOpen()) continue;
    if (!CheckReadWrite(part.name, durable ? part.file.Sync() : part.file.Flush())) return false;
  }
  return true;
}

void EntryFiles::CloseAll() {
  if (!ErrorFlag()) WriteOut(true);
  CloseChecked(doc, doc_name);
  CloseChecked(source, source_name);
  CloseChecked(term, term_name);
  CloseChecked(dummy, dummy_name);
  CloseChecked(access, access_name);
}

}  // namespace kv::menu
