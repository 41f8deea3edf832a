// A small database for the tests of the display, index browsing, change,
// delete and save commands: the files of drive A written record by record,
// a SearchSession opened on them as the program's start-up leaves it, and a
// string console.
#ifndef KV_TESTS_SEARCH_DISPLAY_FIXTURE_H_
#define KV_TESTS_SEARCH_DISPLAY_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/default_config.h"
#include "db/database.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "search/session.h"
#include "tests/support/test_env.h"

namespace kv::test {

class SessionDatabase {
 public:
  explicit SessionDatabase(const Configuration& config = DefaultConfiguration());
  ~SessionDatabase();

  // An indexed text: a DOC.KV0 chain starting in record `number`, further
  // blocks taken after the last record in use. `text` is given without its
  // end mark.
  void AddIndexed(uint16_t number, std::string_view text);
  // A text in TERM.KV0 after its last record in use; returns its first record.
  uint16_t AddTermText(uint16_t number, std::string_view text);
  // Appends a pending entry (serial = count + 1).
  void AddPending(uint16_t number, uint16_t term_record, uint8_t status);
  // The current selection: a FINDEN list from BOOL.KV0 record 1.
  void SetSelection(const std::vector<uint16_t>& documents, std::string_view argument = "WORT");
  // Writes a raw block (for damaged chains).
  void PutDocBlock(uint32_t record, const db::Block& block);

  // Command code and argument as the command loop leaves them.
  void SetCommand(uint8_t code, std::string_view argument = "", bool word_follows = false);
  void Input(std::string_view lines) { console_.AddInput(lines); }
  std::string Output() const { return console_.output(); }
  void ClearOutput() { console_.ClearOutput(); }
  void SetTerminal(bool terminal) { console_.SetTerminal(terminal); }

  // Records as they are now (read through the host layer).
  db::Block DocRecord(uint32_t n);
  db::Block TermRecord(uint32_t n);
  db::Block Dummy1Record(uint32_t n);
  db::AccessRecord AccessRecordAt(uint32_t n);
  db::AccessRecord AccessHeader() { return AccessRecordAt(0); }
  db::PendingEntry Pending(uint16_t k);
  // Closes the session's files, so the host files are complete.
  void CloseFiles();
  // Whole host file of drive A.
  std::string DriveFile(std::string_view name) const;
  void WriteDriveFile(std::string_view name, std::string_view bytes) const;

  SearchSession& session() { return session_; }
  const TempProgramDir& dir() const { return dir_; }

 private:
  TempProgramDir dir_;
  StringConsole console_;
  SearchSession session_;
};

// A leaf entry for BuildIndex: documents (type 0) or synonym words (2, 3).
struct LeafWord {
  std::string key;
  uint8_t type = kEntryDocuments;
  std::vector<uint16_t> documents;  // type 0
  std::vector<std::string> words;   // types 2 and 3
  size_t per_portion = 0;           // > 0: split the postings into portions of this many
};

// Writes A:INV.KV0: leaves of at most `per_leaf` entries in key order (an
// entry split into portions ends its leaf and is followed by its
// continuation blocks), one root of level 1 as the last record and its copy
// in record 0; then opens it into the session.
void BuildIndex(SessionDatabase& db, const std::vector<LeafWord>& words, size_t per_leaf = 4);

// Text bytes: "\r\n" line ends are written as given.
std::string Lines(const std::vector<std::string>& lines);

}  // namespace kv::test

#endif  // KV_TESTS_SEARCH_DISPLAY_FIXTURE_H_
