// The files of one entry dialog: each opened at most once, on first use, and
// all closed together when the dialog ends. Also the dialog's copies of the
// DOC.KV0 header, the ACCESS header and the pending-list record being filled.
#ifndef KV_MENU_ENTRY_FILES_H_
#define KV_MENU_ENTRY_FILES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "db/text_chain.h"
#include "platform/record_file.h"

namespace kv::menu {

struct EntryFiles {
  EntryFiles();
  ~EntryFiles() { CloseAll(); }
  EntryFiles(const EntryFiles&) = delete;
  EntryFiles& operator=(const EntryFiles&) = delete;

  // Each returns false after a reported error (error flag set).
  bool OpenDoc();           // and reads the database header
  bool OpenTermAndDummy();  // each created with records 0..4 zero when missing
  bool OpenAccess();
  // Writes what the dialog wrote to the files, in the order the database
  // relies on: the texts (TERM.KV0, DUMMY1.KV0), the free-record map
  // (DOC.KV0), then the entries that register the texts (ACCESS.KV0), which
  // are made durable, and so the texts and the map before them. With
  // `durable` DUMMY1.KV0 is made durable too. False after a reported error.
  bool WriteOut(bool durable);
  // Makes everything durable (WriteOut) unless an error was reported, then
  // closes (with the close check) every file that is open.
  void CloseAll();

  // A writer of the new text of document `owner` into TERM.KV0 from record
  // `first` on, DUMMY1.KV0 copies by the menu's rule; TERM.KV0 and
  // DUMMY1.KV0 open.
  db::TermChainWriter NewTextWriter(uint16_t first, uint16_t owner);
  // Writes the pending-list record being filled and the ACCESS header.
  bool WriteRegistration();
  // Declares, for the files open, that ACCESS.KV0 points into the others.
  void LinkFiles();

  std::string doc_name, term_name, dummy_name, access_name;
  RecordFile doc, term, dummy, access;
  // The work file (KOPIE) or the external file being read (LESE).
  RecordFile source;

  db::Block doc_header{};
  db::AccessRecord access_header{};
  // The ACCESS.KV0 record that holds the entry of the document being entered.
  db::AccessRecord pending{};
  uint32_t pending_record = 0;
  // DOC.KV0 records left for new texts after the waiting ones: counted at
  // the dialog's first registration, lowered by every document registered.
  std::optional<int64_t> room;
  // LESE: documents read in since the files were last written out (WriteOut
  // sets it back to 0).
  int unwritten_documents = 0;
};

}  // namespace kv::menu

#endif  // KV_MENU_ENTRY_FILES_H_
