// The state of one database check, shared by its parts: the files as read,
// and what each part has found out for the parts after it. Internal to
// check/; the entry point is CheckDatabase (database_check.h).
#ifndef KV_CHECK_CHECKER_H_
#define KV_CHECK_CHECKER_H_

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/database_check.h"
#include "common/config.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "db/index_format.h"

namespace kv::check {

class Checker {
 public:
  Checker(char drive, const CheckOptions& options);
  CheckReport Run();

 private:
  // ---- database_check.cc: files and reports ----
  // The name file `f` is opened with ("A:DOC.KV0").
  std::string Name(db::DiskFile f) const { return disk_.NameOf(f); }
  void Report(db::DiskFile f, uint32_t record, std::string text);
  void ReportFile(db::DiskFile f, std::string text);
  // Reads every record of the open file `f` into `out`; false (failure set)
  // when it cannot be read. A file cut in the middle of a record is reported
  // and its last, partial record left out.
  template <typename Record>
  bool ReadAll(db::DiskFile f, std::vector<Record>& out);
  bool Fail(std::string text);

  // ---- access_check.cc ----
  void CheckAccessHeader();
  void CheckStationRows();
  void CheckPendingEntries();
  void CheckPendingEntry(uint16_t k, const db::PendingEntry& entry);
  void CheckTermChain(uint16_t k, const db::PendingEntry& entry);

  // ---- doc_check.cc ----
  void FindDocuments();
  void WalkChains();
  void CheckDocHeader();
  void CheckDocHeaderAgreement();
  void CheckDirectory();
  void CheckPlacement();

  // ---- index_check.cc ----
  void CheckIndex();
  void CheckSubtree(uint32_t record, unsigned level, std::vector<uint8_t>* first_key);
  void ScanLeaves();
  void CheckSynonyms();

  // ---- text_check.cc ----
  void CheckTexts();

  const db::Block& Doc(uint32_t record) const { return doc_[record]; }
  bool IsDocument(uint32_t record) const { return record < head_.size() && head_[record]; }

  // The ACCESS header as read.
  const db::AccessRecord& access_header() { return disk_.access_header(); }

  CheckOptions options_;
  std::vector<Problem> problems_;
  std::string failure_;
  // The disk's files, opened for reading only; TERM.KV0 stays open for the
  // chains of pending texts (not open when missing), DOC.KV0 for the texts.
  db::DataDisk disk_;

  // ACCESS.KV0
  std::vector<db::AccessRecord> access_;   // every record, the header first
  std::vector<db::PendingEntry> pending_;  // entries 1..count that exist
  // DOC.KV0
  std::vector<db::Block> doc_;
  // TERM.KV0
  uint32_t term_records_ = 0;
  // INV.KV0
  bool have_index_ = false;
  std::vector<IndexBlock> index_;

  // Per DOC.KV0 record: the first block of a document (sequence 1, owner =
  // its own number), the document whose chain holds it (0 = none), and for
  // a document whether its whole chain is sound.
  std::vector<bool> head_;
  std::vector<uint16_t> chain_of_;
  std::vector<bool> sound_;
  // Records of pending new documents (status 'A' or 'I'): taken, no text yet.
  std::vector<bool> reserved_;
  // Records that are map blocks of the directory.
  std::vector<bool> map_block_;
  // The map of each group as read (empty when the group has no map block).
  std::vector<const db::Block*> group_map_;
  uint32_t documents_ = 0;

  // The index as read by ScanLeaves: the distinct keys of document entries
  // in order, the postings per document (key numbers, in key order), and
  // the leaf record of each key's entry. Synonym entries by key: the words
  // they name and their record.
  std::vector<std::string> keys_;
  std::vector<uint32_t> key_record_;
  std::vector<std::vector<uint32_t>> words_of_;  // per document number
  struct SynonymEntry {
    uint8_t type = 0;
    std::vector<std::string> words;
    uint32_t record = 0;
  };
  std::map<std::string, SynonymEntry> synonyms_;
  std::vector<bool> valid_;    // index records with a sound header
  std::vector<bool> reached_;  // index records reached from the root
  bool index_sound_ = false;   // the leaves could be read to the end
};

// The text of a key or word for a report line.
std::string Quoted(std::span<const uint8_t> word);
std::string Quoted(std::string_view word);

}  // namespace kv::check

#endif  // KV_CHECK_CHECKER_H_
