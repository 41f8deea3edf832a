// What one entry dialog works on: the data disk's files (db::DataDisk, each
// opened at most once, on first use, with their headers), the file being
// read in, and the pending-list record being filled. All are closed together
// when the dialog ends.
#ifndef KV_MENU_ENTRY_FILES_H_
#define KV_MENU_ENTRY_FILES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "db/data_disk.h"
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
  // relies on (db::DataDisk::WriteOut): the texts and the free-record map,
  // then the entries that register them, made durable. With `durable`
  // everything is made durable. False after a reported error.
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

  // The selected data disk: DOC.KV0 with its header, TERM.KV0, DUMMY1.KV0,
  // ACCESS.KV0 with its header (the dialog's copy, written by
  // WriteRegistration).
  db::DataDisk disk;
  // The work file (KOPIE) or the external file being read (LESE).
  RecordFile source;

  // The ACCESS.KV0 record that holds the entry of the document being entered.
  db::AccessRecord pending{};
  uint32_t pending_record = 0;
  // DOC.KV0 records left for new texts after the waiting ones: counted at
  // the dialog's first registration, lowered by every document registered.
  std::optional<int64_t> room;
};

}  // namespace kv::menu

#endif  // KV_MENU_ENTRY_FILES_H_
