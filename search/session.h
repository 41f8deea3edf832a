// The state of one run of the search program, and the session file BOOL.KV0.
//
// BOOL.KV0 (512-byte records on the data disk): record 0 is the session
// record below; records 1 and up hold the result lists of the search steps
// (layout in search/result_list.h). The session record (16-bit values
// little-endian):
//
//   OFFSET SIZE DESCRIPTION
//   0      2    not used (0)
//   2      1    last stored command code: 18 = fresh session (no search step
//               yet); 1..4 = command of the current search step; 5 or 6 = the
//               session was left for the word processor by VERaendern
//   3      1    synonym search: 1 = on, 0 = off
//   4      2    first record of the current result list
//   6      2    number of records of the current result list
//   8      2    document handed to the word processor (written, never read)
//   10     2    resume position: record of the current result list
//   12     2    resume position: byte offset within that record's documents
//   14     1    number of earlier steps in the history table (0..124)
//   15     496  history table: 124 slots of (first record, number of
//               records), oldest step first
//   511    1    not used
//
// The program keeps the session record in memory while it runs and writes it
// only when it leaves for the word processor.
#ifndef KV_SEARCH_SESSION_H_
#define KV_SEARCH_SESSION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "db/data_disk.h"
#include "db/index_reader.h"
#include "platform/record_file.h"
#include "search/step_words.h"

namespace kv {

struct GermanWords;

// Command codes: the position of the matching entry in the keyword table.
inline constexpr uint8_t kCodeFind = 1;           // FINDEN
inline constexpr uint8_t kCodeAnd = 2;            // UND
inline constexpr uint8_t kCodeNot = 3;            // NICHT
inline constexpr uint8_t kCodeOr = 4;             // ODER
inline constexpr uint8_t kCodeChange = 5;         // VERaendern, next of the selection
inline constexpr uint8_t kCodeChangeNumber = 6;   // VERaendern with a document number
inline constexpr uint8_t kCodeShowNumber = 7;     // ZEIGEN with a document number
inline constexpr uint8_t kCodeShow = 8;           // ZEIGEN, the selection
inline constexpr uint8_t kCodeDelete = 9;         // LOESCHEN, the whole selection
inline constexpr uint8_t kCodeDeleteNumber = 10;  // LOESCHEN with a document number
inline constexpr uint8_t kCodeSave = 11;          // ABSPeichern, the whole selection
inline constexpr uint8_t kCodeSaveNumber = 12;    // ABSPeichern with a document number
inline constexpr uint8_t kCodeTitles = 13;        // TITEL (lines)
inline constexpr uint8_t kCodeRemove = 14;        // ENTfernen (n)
inline constexpr uint8_t kCodeHistory = 15;       // GESCHichte
inline constexpr uint8_t kCodeIndex = 16;         // INDEX word
inline constexpr uint8_t kCodeHelp = 17;          // HILFE
inline constexpr uint8_t kCodeEnd = 18;           // BEENDEN; also "fresh session"
inline constexpr uint8_t kCodeSynonyms = 19;      // SYNonyme EIN/AUS
inline constexpr uint8_t kCodeSynonyms2 = 20;     // never typed; dispatched like 19
inline constexpr uint8_t kCodeIgnored = 21;       // refused by a gate or a handler
inline constexpr uint8_t kCodeContext = 22;       // KONTEXT

inline constexpr uint32_t kBoolRecordSize = 512;
inline constexpr size_t kHistorySlots = 124;
inline constexpr size_t kMaxArgument = 20;  // characters of a command argument

// One result list in BOOL.KV0: its first record and its number of records.
struct ListRef {
  uint16_t first = 0;
  uint16_t records = 0;
};

// The session record (record 0 of BOOL.KV0), decoded.
struct SessionRecord {
  static constexpr size_t kLastCodeAt = 2;
  static constexpr size_t kSynonymsAt = 3;
  static constexpr size_t kListFirstAt = 4;
  static constexpr size_t kListRecordsAt = 6;
  static constexpr size_t kSavedDocumentAt = 8;
  static constexpr size_t kResumeRecordAt = 10;
  static constexpr size_t kResumeOffsetAt = 12;
  static constexpr size_t kHistoryCountAt = 14;
  static constexpr size_t kHistoryAt = 15;
  static constexpr size_t kHistorySlotSize = 4;
  static_assert(kHistoryAt + kHistorySlots * kHistorySlotSize == 511);

  uint8_t last_code = kCodeEnd;
  uint8_t synonyms = 0;
  ListRef current;
  uint16_t saved_document = 0;
  uint16_t resume_record = 0;
  uint16_t resume_offset = 0;
  uint8_t history_count = 0;
  std::array<ListRef, kHistorySlots> history{};  // slot k (from 1) at index k - 1

  // All zero except the last stored code 18.
  static SessionRecord Fresh() { return SessionRecord{}; }
  // False when the record cannot be a session record (history count > 124).
  bool Decode(std::span<const uint8_t, kBoolRecordSize> record);
  void Encode(std::span<uint8_t, kBoolRecordSize> record) const;
};

// The position with which ZEIGEN, TITEL, VERaendern, LOESCHEN and ABSPeichern
// walk the current selection (functions in search/result_list.h).
struct SelectionCursor {
  std::array<uint8_t, kBoolRecordSize> record{};  // the loaded result-list record
  uint16_t record_number = 0;
  uint16_t offset = 0;    // byte offset within the record's document numbers (0, 2, ...)
  uint16_t document = 0;  // the current document
};

// The command in progress and its argument.
struct CommandState {
  uint8_t code = 0;
  std::string line;           // the normalised command line
  bool word_follows = false;  // something followed the command word
  std::string argument;       // at most 20 characters, hyphens removed
  size_t prefix_length = 0;   // characters before the first "*" or "?"
  std::string phrase;         // FINDEN, UND, NICHT, ODER: a double-quoted phrase as typed
};

struct SearchSession {
  // The data disk's files, opened at start: DOC.KV0, ACCESS.KV0, TERM.KV0,
  // DUMMY1.KV0 and INV.KV0 (open only when it exists). Their headers, record
  // 1 of DOC.KV0 and record 0 of ACCESS.KV0, are read at start and written
  // back at the end, but only when they were read correctly.
  db::DataDisk disk{'A'};
  bool doc_header_read = false;
  bool access_header_read = false;

  std::string bool_name;  // "<drive>:BOOL.KV0"
  std::string work_name;  // "<drive>:WORK0.<ext>"
  RecordFile bool_file;   // BOOL.KV0, 512-byte records

  bool index_update_mode = false;  // nothing indexed yet: only HILFE and BEENDEN

  SessionRecord record;  // record 0 of BOOL.KV0, kept in memory
  CommandState command;
  SelectionCursor cursor;
  uint16_t handed_document = 0;  // the document VERaendern gave to the word processor
  StepHistory steps;             // what the steps since the last FINDEN took

  // The index's vocabulary for the family forms (search/family_search.h),
  // read at the first search that needs it.
  std::shared_ptr<GermanWords> german_words;
};

// The number argument of ZEIGEN, TITEL, VERaendern, LOESCHEN, ABSPeichern:
// every character a digit, a digit accepted only while the value so far is
// below 3276 (largest value 32759); empty gives 0. Otherwise writes
// "Unbekannter Wert" on its own line, sets the command code to 21 and returns
// false.
bool NumberArgument(SearchSession& session, uint16_t& value);

// INV.KV0 as the index reader takes it.
inline db::IndexFile Inv(SearchSession& session) { return db::IndexFile{session.disk.index()}; }

// The yes/no question: writes "Antworten Sie dann mit J " where the cursor
// stands, reads a command line; yes exactly when it starts with "J".
bool AskYesNo();

}  // namespace kv

#endif  // KV_SEARCH_SESSION_H_
