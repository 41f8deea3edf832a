// Result lists in BOOL.KV0 (records 1 and up) and the selection cursor.
//
// A list holds the documents of one search step in ascending order, in one or
// more consecutive 512-byte records; every record repeats the list header.
// 16-bit values in the 12-byte record header are little-endian, all numbers in
// the data area big-endian. From offset 12 on a record has the layout of an
// index leaf entry with its continuation blocks.
//
//   OFFSET SIZE DESCRIPTION
//   0      2    record number of this record in BOOL.KV0
//   2      7    zero
//   9      2    running count: documents in this and all earlier records of the list
//   11     1    command code of the step (1 FINDEN, 2 UND, 3 NICHT, 4 ODER)
//   12     1    L: length of the search argument (0..20)
//   13     L    the search argument (capitals, hyphens removed, wildcards kept)
//   13+L   1    entry type: 0
//   14+L   2    running count (BE, same value as offset 9)
//   16+L   2    continuation flag: 0x7FFF = continues in record + 1; 0 = last record
//   18+L   2    number of bytes of document numbers in this record (2 each)
//   20+L   2n   document numbers (BE), ascending
//
// A record is full when the next number would start beyond record offset 510
// (data position 499 counted from 1 at offset 12). A list is never empty on
// disk. A list is identified by its first record and number of records.
#ifndef KV_SEARCH_RESULT_LIST_H_
#define KV_SEARCH_RESULT_LIST_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "search/bitmap.h"
#include "search/session.h"

namespace kv {

inline constexpr size_t kListRecordNumberAt = 0;
inline constexpr size_t kListRunningCountAt = 9;
inline constexpr size_t kListCommandAt = 11;
inline constexpr size_t kListDataAt = 12;  // the leaf-entry layout starts here
inline constexpr size_t kListDataSize = 500;
inline constexpr uint16_t kListContinues = 0x7FFF;
static_assert(kListDataAt + kListDataSize == kBoolRecordSize);

// A result-list record checked against its layout (argument length <= 20,
// byte count even and within the record).
struct ListRecordView {
  uint16_t running_count = 0;
  uint8_t command = 0;
  std::span<const uint8_t> argument;
  bool continues = false;
  std::span<const uint8_t> documents;  // big-endian numbers, 2 bytes each
  size_t DocumentCount() const { return documents.size() / 2; }
  uint16_t Document(size_t i) const;
};

// The one decoder of a list record: false when the record is damaged.
bool ParseListRecord(std::span<const uint8_t, kBoolRecordSize> record, ListRecordView& view);

// The record offset of the first document number of a list record whose
// argument has `argument_length` characters (20 + L).
size_t ListDocumentsAt(size_t argument_length);

// The one encoder of a list record's header: the record header (number,
// running count, command) and the leaf-entry header (argument, type 0,
// running count, continuation flag, `nbytes` of document numbers), written
// through the index format's leaf-header encoder. The numbers themselves
// go from ListDocumentsAt(argument.size()) on. `argument` has at most 20
// characters.
void EncodeListHeader(std::array<uint8_t, kBoolRecordSize>& record, uint16_t number,
                      uint16_t running_count, uint8_t command, std::span<const uint8_t> argument,
                      bool continues, uint16_t nbytes);

// Reads record `number` of BOOL.KV0 into `record` and checks it. On a failed
// read or a damaged record reports it (error flag set) and returns false.
bool ReadListRecord(SearchSession& session, uint16_t number,
                    std::span<uint8_t, kBoolRecordSize> record, ListRecordView& view);

// Calls `each` for every document of the list `list`, in order, reading its
// records from the first while they continue (never beyond list.records
// records). False after a reported error.
bool ForEachListDocument(SearchSession& session, ListRef list,
                         const std::function<void(uint16_t)>& each);

// Writes the set bits of `bitmap` as a result list of the step `code` with
// search argument `argument`, from record `base` on; every record is written
// once. `list` gets (base, number of records written) and `count` the number
// of documents; an empty bitmap writes nothing. False after a reported error
// (also when the list would run past record 65535).
bool WriteResultList(SearchSession& session, const DocumentBitmap& bitmap, uint32_t base,
                     uint8_t code, std::string_view argument, ListRef& list, uint32_t& count);

// Selection cursor over the current list (session.record.current).
// Rewind: first record, offset 0, its first document. False only after a
// reported error (a current list is never empty).
bool CursorRewind(SearchSession& session);
// Resume: the saved resume record and offset of the session record, then the
// document at that offset as in CursorNext. False when no document is left or
// after an error (test the error flag to tell them apart).
bool CursorResume(SearchSession& session);
// Next: adds 2 to the offset and makes the document there current, loading
// the following record when this one is used up and the list continues.
// False when no document is left or after an error.
bool CursorNext(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_RESULT_LIST_H_
