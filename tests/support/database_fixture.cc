/*
 * Builds a database on drive A and lets tests change or inspect its files directly. Text is cut
 * into whole blocks by TextBlocks and then written as a linked chain, either to TERM.KV0 with a
 * pending entry or straight into DOC.KV0. The ACCESS header holds the last record in use of both
 * files and the pending count, so a helper that adds something reads the header, writes its data
 * and stores the advanced header last. The helpers share no open file or cached header; each call
 * relies on what the one before it left on disk.
 */
#include "tests/support/database_fixture.h"

#include <algorithm>

#include "common/error_flag.h"
#include "db/free_map.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/host_path.h"
#include "platform/record_file.h"
#include "update/update_program.h"

namespace kv::test {

namespace {

constexpr std::string_view kAccess = "A:ACCESS.KV0";
constexpr std::string_view kDoc = "A:DOC.KV0";
constexpr std::string_view kTerm = "A:TERM.KV0";

// Records a non-fatal test failure, so the calling helper carries on with its remaining steps and
// one broken file can produce several messages.
void Check(Result r, std::string_view what, std::string_view name) {
  if (r != kOk) ADD_FAILURE() << what << " " << name << " failed with " << int(r);
}

RecordFile OpenFile(std::string_view name, uint32_t size) {
  RecordFile f;
  Check(f.Open(name, size), "open", name);
  return f;
}

void CreateAdminFile(std::string_view name) {
  RecordFile f;
  Check(f.Create(name, db::kBlockSize), "create", name);
  db::Block zero{};
  for (uint32_t r = 0; r < db::kFirstDataRecord; ++r) Check(f.Write(r, zero), "write", name);
  Check(f.Close(), "close", name);
}

// The chain's blocks: `text`, one 0x1A, 0x1A fill.
std::vector<db::Block> TextBlocks(std::string_view text) {
  std::string bytes(text);
  bytes.push_back(static_cast<char>(db::kTextEnd));
  // Rounds up to whole blocks, counting the end mark. With a capacity of C, a text of C - 1 bytes
  // plus its mark fills one block, while a text of C bytes gives C + 1 bytes and so two blocks. An
  // empty text still yields one block, so a chain always has a first record.
  const size_t count = (bytes.size() + db::kTextCapacity - 1) / db::kTextCapacity;
  bytes.resize(count * db::kTextCapacity, static_cast<char>(db::kTextEnd));
  std::vector<db::Block> blocks(count);
  for (size_t i = 0; i < count; ++i) {
    // Fills only the text part of the block. The callers add the header with EncodeBlockHeader
    // once they know which record comes next.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * db::kTextCapacity),
                db::kTextCapacity, blocks[i].begin() + db::kTextAt);
  }
  return blocks;
}

}  // namespace

void PrepareDataDisk(std::string_view title) {
  DeleteFile(kDoc);
  RecordFile doc;
  Check(doc.Create(kDoc, db::kBlockSize), "create", kDoc);
  db::Block zero{};
  // Lays down the administrative records as zeros in ascending order; the reserved, header and
  // directory records are then written over theirs.
  for (uint32_t r = 0; r < db::kFirstDataRecord; ++r) Check(doc.Write(r, zero), "write", kDoc);
  Check(doc.Write(db::kReservedRecord, db::ReservedDocRecord()), "write", kDoc);
  db::Block header{};
  std::fill(header.begin() + db::kTitleAt, header.begin() + db::kTitleAt + db::kTitleSize, ' ');
  db::SetDatabaseTitle(header, title);
  Check(doc.Write(db::kHeaderRecord, header), "write", kDoc);
  Check(doc.Write(db::kDirectoryRecord, db::EmptyDirectory()), "write", kDoc);
  Check(doc.Close(), "close", kDoc);

  RecordFile access;
  Check(access.Create(kAccess, db::kAccessRecordSize), "create", kAccess);
  Check(access.Write(0, db::PreparedAccessHeader()), "write", kAccess);
  Check(access.Close(), "close", kAccess);

  CreateAdminFile(kTerm);
  CreateAdminFile("A:DUMMY1.KV0");
  // An index left from an earlier database would name texts that the fresh DOC.KV0 does not have.
  DeleteFile("A:INV.KV0");
}

db::AccessRecord ReadAccessHeader() {
  RecordFile f = OpenFile(kAccess, db::kAccessRecordSize);
  db::AccessRecord header{};
  Check(f.Read(0, header), "read", kAccess);
  return header;
}

// Replaces the whole record, so pass a header just read with ReadAccessHeader; an older copy would
// set back counters that another helper has advanced since.
void WriteAccessHeader(const db::AccessRecord& header) {
  RecordFile f = OpenFile(kAccess, db::kAccessRecordSize);
  Check(f.Write(0, header), "write", kAccess);
  Check(f.Close(), "close", kAccess);
}

db::Block ReadDocRecord(uint32_t record) {
  RecordFile f = OpenFile(kDoc, db::kBlockSize);
  db::Block block{};
  Check(f.Read(record, block), "read", kDoc);
  return block;
}

// The block can hold anything, so the final check is limited to the structure of each file.
void WriteDocRecord(uint32_t record, const db::Block& block) {
  MarkDatabaseCrafted();
  RecordFile f = OpenFile(kDoc, db::kBlockSize);
  Check(f.Write(record, block), "write", kDoc);
  Check(f.Close(), "close", kDoc);
}

// Example: if the last TERM record is 4 and the text needs three blocks, they go to records 5, 6
// and 7 with successors 6, 7 and 0, the header's last record becomes 7 and 5 is returned.
uint16_t WriteTermText(uint16_t document, std::string_view text) {
  db::AccessRecord header = ReadAccessHeader();
  const std::vector<db::Block> blocks = TextBlocks(text);
  const uint16_t first = static_cast<uint16_t>(db::TermLast(header) + 1);
  RecordFile term = OpenFile(kTerm, db::kBlockSize);
  for (size_t i = 0; i < blocks.size(); ++i) {
    db::Block block = blocks[i];
    const uint16_t record = static_cast<uint16_t>(first + i);
    // A successor of 0 ends the chain.
    const uint16_t next = i + 1 < blocks.size() ? static_cast<uint16_t>(record + 1) : 0;
    db::EncodeBlockHeader(block, db::TextBlockHeader(static_cast<uint16_t>(i + 1), next, document));
    Check(term.Write(record, block), "write", kTerm);
  }
  Check(term.Close(), "close", kTerm);
  db::SetTermLast(header, static_cast<uint16_t>(first + blocks.size() - 1));
  WriteAccessHeader(header);
  return first;
}

void WriteDocText(uint16_t document, std::string_view text) {
  // No update has indexed the text, and the number of documents stays.
  MarkDatabaseCrafted();
  db::AccessRecord header = ReadAccessHeader();
  uint16_t last = db::DocLast(header);
  const std::vector<db::Block> blocks = TextBlocks(text);
  RecordFile doc = OpenFile(kDoc, db::kBlockSize);
  db::Block directory{};
  db::ReadDirectory(doc, directory);
  // The first block goes into the record that bears the document's own number, which is how the
  // text is found from the number.
  uint16_t target = document;
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint16_t next = 0;
    if (i + 1 < blocks.size()) {
      // TakeFreeRecord is handed the current record in next and leaves the record it took there.
      // The successor must be known before this block is written, because it is part of the
      // block's header.
      next = target;
      if (db::TakeFreeRecord(doc, directory, next, last) != db::MapStatus::kOk) {
        ADD_FAILURE() << "no free DOC.KV0 record";
        return;
      }
    }
    db::Block block = blocks[i];
    db::EncodeBlockHeader(block, db::TextBlockHeader(static_cast<uint16_t>(i + 1), next, document));
    Check(doc.Write(target, block), "write", kDoc);
    target = next;
  }
  // Taking records changed the directory block and last only in memory. Both must reach the disk,
  // or the records of this chain would still count as free.
  db::WriteDirectory(doc, directory);
  Check(doc.Close(), "close", kDoc);
  db::SetDocLast(header, last);
  WriteAccessHeader(header);
}

void AddPendingEntry(uint16_t document, uint16_t term_record, uint8_t status) {
  db::AccessRecord header = ReadAccessHeader();
  // Entries are numbered from 1, so a count of 2 makes this entry 3. The number is also stored in
  // the entry itself.
  const uint16_t k = static_cast<uint16_t>(db::PendingCount(header) + 1);
  RecordFile access = OpenFile(kAccess, db::kAccessRecordSize);
  db::PendingEntry entry{document, term_record, k, status, db::kPendingMarker};
  if (!db::AppendPendingEntry(access, k, entry)) ADD_FAILURE() << "pending entry " << k;
  // The count is raised after the entry has been appended, and through the same open file, since
  // the header is record 0 of ACCESS.KV0.
  db::SetPendingCount(header, k);
  Check(access.Write(0, header), "write", kAccess);
  Check(access.Close(), "close", kAccess);
}

namespace {

// Takes a free DOC.KV0 record for a new document number.
uint16_t TakeDocumentNumber() {
  db::AccessRecord header = ReadAccessHeader();
  uint16_t last = db::DocLast(header);
  // Goes into TakeFreeRecord as a start value and comes back as the record taken; that record
  // number serves as the document number.
  uint16_t n = db::kFirstDocumentNumber;
  {
    RecordFile doc = OpenFile(kDoc, db::kBlockSize);
    db::Block directory{};
    db::ReadDirectory(doc, directory);
    if (db::TakeFreeRecord(doc, directory, n, last) != db::MapStatus::kOk) {
      ADD_FAILURE() << "no free DOC.KV0 record";
    }
    db::WriteDirectory(doc, directory);
    Check(doc.Close(), "close", kDoc);
  }
  db::SetDocLast(header, last);
  WriteAccessHeader(header);
  return n;
}

}  // namespace

// The order matters: the chain needs the number as its owner, and the pending entry needs the
// chain's first record. Each step stores the ACCESS header before the next one reads it again.
uint16_t AddDocument(std::string_view text) {
  const uint16_t n = TakeDocumentNumber();
  const uint16_t first = WriteTermText(n, text);
  AddPendingEntry(n, first, db::kStatusNew);
  return n;
}

uint16_t AddUnindexedText(std::string_view text) {
  const uint16_t n = TakeDocumentNumber();
  WriteDocText(n, text);
  return n;
}

uint16_t AddIndexedDocument(std::string_view text) {
  const uint16_t n = AddDocument(text);
  // The update takes it in, silently; the test's own state is kept.
  StringConsole console;
  // The console and the error flag are global to the process, so both are remembered before the
  // update program runs in it.
  Console& before = TheConsole();
  SetConsole(&console);
  const bool error_flag = ErrorFlag();
  RunUpdateProgram();
  // The run works off every pending entry, including those the test added earlier. If some remain,
  // the update's captured output becomes the failure message.
  if (db::PendingCount(ReadAccessHeader()) != 0) ADD_FAILURE() << console.output();
  ResetRunState();
  if (error_flag) SetErrorFlag();
  // Must happen before the local console goes out of scope, or the global setting would point to a
  // destroyed object.
  SetConsole(&before);
  return n;
}

void ChangeDocument(uint16_t document, std::string_view new_text) {
  // The chain is written while the arguments are evaluated, so its new last record is already in
  // the header when AddPendingEntry reads it.
  AddPendingEntry(document, WriteTermText(document, new_text), db::kStatusChanged);
}

void DeleteDocument(uint16_t document) { AddPendingEntry(document, 0, db::kStatusDeleted); }

std::vector<uint16_t> AddNumberedDocuments(int n) {
  std::vector<uint16_t> numbers;
  for (int i = 1; i <= n; ++i) {
    numbers.push_back(AddDocument("dok" + std::to_string(i) + " wort" + std::to_string(i)));
  }
  return numbers;
}

// A name that has no host path gives "" too, so the result cannot tell a bad name, a missing file
// and an empty file apart.
std::string SystemFileBytes(std::string_view name) {
  const auto path = HostPath(name);
  return path ? ReadFileBytes(*path) : std::string();
}

bool SystemFileExists(std::string_view name) {
  const auto path = HostPath(name);
  return path && FileExistsOnHost(*path);
}

void WriteSystemFile(std::string_view name, std::string_view bytes) {
  const auto path = HostPath(name);
  if (!path) {
    ADD_FAILURE() << "bad name " << name;
    return;
  }
  WriteFileBytes(*path, bytes);
}

}  // namespace kv::test
