#include "search/result_list.h"

#include <algorithm>
#include <type_traits>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/damage.h"
#include "db/index_format.h"

namespace kv {

namespace {

// The leaf-entry layout from record offset 12 on: the argument's length
// byte, the argument, then the fields after the key.
constexpr size_t kArgumentLengthAt = kListDataAt;
constexpr size_t kMaxDataEnd = kBoolRecordSize;  // document numbers end by offset 511

}  // namespace

uint16_t ListRecordView::Document(size_t i) const { return DecodeBE16(documents, 2 * i); }

size_t ListDocumentsAt(size_t argument_length) {
  return kListDataAt + LeafHeaderSize(argument_length);
}

bool ParseListRecord(std::span<const uint8_t, kBoolRecordSize> r, ListRecordView& v) {
  const size_t length = r[kArgumentLengthAt];
  if (length > kMaxArgument) return false;
  const size_t after = kArgumentLengthAt + 1 + length;  // the entry type byte
  const size_t bytes = DecodeBE16(r, after + kLeafNbytesAfterKey);
  const size_t documents_at = ListDocumentsAt(length);
  if (bytes % 2 != 0 || documents_at + bytes > kMaxDataEnd) return false;
  const uint8_t command = r[kListCommandAt];
  if (command < kCodeFind || command > kCodeOr) return false;
  v.running_count = DecodeLE16(r, kListRunningCountAt);
  v.command = command;
  v.argument = r.subspan(kArgumentLengthAt + 1, length);
  v.continues = DecodeBE16(r, after + kLeafLinkAfterKey) != 0;
  v.documents = r.subspan(documents_at, bytes);
  return true;
}

void EncodeListHeader(std::array<uint8_t, kBoolRecordSize>& record, uint16_t number,
                      uint16_t running_count, uint8_t command, std::span<const uint8_t> argument,
                      bool continues, uint16_t nbytes) {
  EncodeLE16(record, kListRecordNumberAt, number);
  EncodeLE16(record, kListRunningCountAt, running_count);
  record[kListCommandAt] = command;
  static_assert(std::is_same_v<std::array<uint8_t, kBoolRecordSize>, IndexBlock>);
  // From offset 12 on a list record is an index block's data area.
  PutLeafHeader(record, 0, argument.first(std::min(argument.size(), kMaxArgument)), kEntryDocuments,
                running_count, continues ? kListContinues : 0, nbytes);
}

bool ReadListRecord(SearchSession& s, uint16_t number, std::span<uint8_t, kBoolRecordSize> record,
                    ListRecordView& view) {
  if (number == 0) {  // record 0 is the session record, never part of a list
    db::ReportDamagedFile(s.bool_file);
    return false;
  }
  if (!CheckReadWrite(s.bool_file, s.bool_file.Read(number, record))) return false;
  if (!ParseListRecord(record, view)) {
    db::ReportDamagedFile(s.bool_file);
    return false;
  }
  return true;
}

bool ForEachListDocument(SearchSession& s, ListRef list,
                         const std::function<void(uint16_t)>& each) {
  std::array<uint8_t, kBoolRecordSize> record{};
  ListRecordView view;
  for (uint32_t i = 0; i < list.records; ++i) {
    const uint32_t number = static_cast<uint32_t>(list.first) + i;
    if (number > 0xFFFF) break;
    if (!ReadListRecord(s, static_cast<uint16_t>(number), record, view)) return false;
    for (size_t k = 0; k < view.DocumentCount(); ++k) each(view.Document(k));
    if (!view.continues) break;
  }
  return true;
}

bool WriteResultList(SearchSession& s, const DocumentBitmap& bitmap, uint32_t base, uint8_t code,
                     std::string_view argument, ListRef& list, uint32_t& count) {
  const std::span<const uint8_t> arg(reinterpret_cast<const uint8_t*>(argument.data()),
                                     std::min(argument.size(), kMaxArgument));
  const size_t first = ListDocumentsAt(arg.size());
  constexpr size_t kLastAt = kBoolRecordSize - 2;  // a number needs 2 bytes
  std::array<uint8_t, kBoolRecordSize> buffer{};
  size_t at = first;
  uint32_t index = 0;
  count = 0;
  bool ok = true;
  // The buffer is not cleared between records: only the used bytes count.
  auto flush = [&](bool continues) {
    const uint32_t number = base + index;
    if (number > 0xFFFF) {
      db::ReportDamagedFile(s.bool_file);
      return false;
    }
    EncodeListHeader(buffer, static_cast<uint16_t>(number), static_cast<uint16_t>(count), code, arg,
                     continues, static_cast<uint16_t>(at - first));
    if (!CheckReadWrite(s.bool_file, s.bool_file.Write(number, buffer))) return false;
    ++index;
    at = first;
    return true;
  };
  bitmap.ForEachSet([&](uint16_t document) {
    if (!ok) return;
    if (at > kLastAt && !(ok = flush(true))) return;
    EncodeBE16(buffer, at, document);
    ++count;
    at += 2;
  });
  if (ok && at > first) ok = flush(false);
  list.first = static_cast<uint16_t>(base);
  list.records = static_cast<uint16_t>(index);
  return ok;
}

namespace {

bool LoadCursorRecord(SearchSession& s, uint32_t number) {
  SelectionCursor& c = s.cursor;
  ListRecordView view;
  // A list never reaches past its own records; the cursor stays inside it.
  const uint32_t end = static_cast<uint32_t>(s.record.current.first) + s.record.current.records;
  if (number < s.record.current.first || number >= end || number > 0xFFFF) {
    db::ReportDamagedFile(s.bool_file);
    return false;
  }
  if (!ReadListRecord(s, static_cast<uint16_t>(number), c.record, view)) return false;
  c.record_number = static_cast<uint16_t>(number);
  return true;
}

// Makes the document at the cursor's offset current; past the record's
// documents moves into the next record of the list when the list continues.
bool FetchAtOffset(SearchSession& s) {
  SelectionCursor& c = s.cursor;
  ListRecordView view;
  // The loaded record was checked when it was read.
  if (!ParseListRecord(c.record, view)) return false;
  if (c.offset >= view.documents.size()) {
    if (!view.continues) return false;
    if (!LoadCursorRecord(s, static_cast<uint32_t>(c.record_number) + 1)) return false;
    c.offset = 0;
    ParseListRecord(c.record, view);
    if (view.documents.empty()) return false;
  }
  c.document = DecodeBE16(view.documents, c.offset);
  return true;
}

}  // namespace

bool CursorRewind(SearchSession& s) {
  if (!LoadCursorRecord(s, s.record.current.first)) return false;
  s.cursor.offset = 0;
  return FetchAtOffset(s);
}

bool CursorResume(SearchSession& s) {
  if (!LoadCursorRecord(s, s.record.resume_record)) return false;
  // Offsets are even; an odd saved offset cannot come from this program.
  s.cursor.offset = static_cast<uint16_t>(s.record.resume_offset & ~1u);
  return FetchAtOffset(s);
}

bool CursorNext(SearchSession& s) {
  if (s.cursor.record_number == 0) return false;  // never loaded
  s.cursor.offset = static_cast<uint16_t>(s.cursor.offset + 2);
  return FetchAtOffset(s);
}

}  // namespace kv
