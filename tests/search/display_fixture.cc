/*
 * Lays out a small database on disk for the search tests, record by record, without running the
 * programs that normally fill it. The constructor creates the files with their administration
 * records, and the Add methods then append texts and pending entries, changing the headers in the
 * session and writing them to disk in the same call. SetSelection stores a search result, and
 * BuildIndex writes an index file and opens it for the session. The readers go back to the files,
 * so tests see what was written and not what the session holds in memory.
 */
#include "tests/search/display_fixture.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"

namespace kv::test {
namespace {

constexpr uint32_t kDocBlock = db::kBlockSize;

// A failed ASSERT leaves just this helper; the test is marked as failed, but the caller carries
// on.
void MustWrite(RecordFile& file, uint32_t record, std::span<const uint8_t> bytes) {
  ASSERT_EQ(file.Write(record, bytes), kOk);
}

// Splits `text` (its end mark appended) into chained blocks.
std::vector<db::Block> TextBlocks(uint16_t owner, std::string_view text,
                                  const std::vector<uint32_t>& records) {
  std::vector<db::Block> blocks;
  for (size_t i = 0; i < records.size(); ++i) {
    db::Block b;
    // Filled before the text is copied in, so that a short part is followed by end marks.
    b.fill(db::kTextEnd);
    // 0 ends the chain.
    const uint16_t next = i + 1 < records.size() ? static_cast<uint16_t>(records[i + 1]) : 0;
    db::EncodeBlockHeader(b, db::TextBlockHeader(static_cast<uint16_t>(i + 1), next, owner));
    // substr throws for a start behind the end; the limit turns that into an empty part. At 247
    // bytes per block, 300 bytes are split into 247 and 53.
    const std::string_view part =
        text.substr(std::min(text.size(), i * db::kTextCapacity), db::kTextCapacity);
    std::copy(part.begin(), part.end(), db::BlockText(b).begin());
    blocks.push_back(b);
  }
  return blocks;
}

// A text fills whole blocks; one without a byte left has no end mark.
size_t BlocksFor(std::string_view text) {
  // Rounded up, and at least one, since an empty text needs a block too: 0 and 247 bytes take one
  // block, 248 take two.
  return std::max<size_t>(1, (text.size() + db::kTextCapacity - 1) / db::kTextCapacity);
}

}  // namespace

SessionDatabase::SessionDatabase(const Configuration& config) : dir_(config) {
  SetConsole(&console_);
  EXPECT_TRUE(LoadConfiguration());
  InitDiskSelection();
  SearchSession& s = session_;
  // The drive must be chosen before NameOf forms the first file name below.
  s.disk.Select(Disk().drive);
  s.bool_name = DbName("BOOL.KV0");
  s.work_name = WorkFileName();

  // Texts and index are laid out by hand for the display.
  test::MarkDatabaseCrafted();
  EXPECT_EQ(s.disk.doc().Create(s.disk.NameOf(db::DiskFile::kDoc), kDocBlock), kOk);
  db::Block zero{};
  // Written from record 0 on, so the file grows without a gap; records 0, 4 and 1 get their real
  // content afterwards.
  for (uint32_t r = 0; r < 5; ++r) MustWrite(s.disk.doc(), r, zero);
  MustWrite(s.disk.doc(), 0, db::ReservedDocRecord());
  MustWrite(s.disk.doc(), 4, db::EmptyDirectory());
  db::Block header{};
  // 4 means that no document is indexed yet, as the first possible number is 5.
  db::SetIndexedMax(header, 4);
  db::SetProgressMarker(header, 4);
  MustWrite(s.disk.doc(), 1, header);
  // The session gets the same header that was just written. The Add methods change this copy and
  // write it back, so it has to match the file from the start.
  s.disk.doc_header() = header;
  s.doc_header_read = true;

  EXPECT_EQ(s.disk.term().Create(s.disk.NameOf(db::DiskFile::kTerm), kDocBlock), kOk);
  EXPECT_EQ(s.disk.dummy1().Create(s.disk.NameOf(db::DiskFile::kDummy1), kDocBlock), kOk);
  // Both files begin with the same five records, so a text gets the same record number in each.
  for (uint32_t r = 0; r < 5; ++r) {
    MustWrite(s.disk.term(), r, zero);
    MustWrite(s.disk.dummy1(), r, zero);
  }
  EXPECT_EQ(s.disk.access().Create(s.disk.NameOf(db::DiskFile::kAccess), db::kAccessRecordSize),
            kOk);
  s.disk.access_header() = db::PreparedAccessHeader();
  s.access_header_read = true;
  MustWrite(s.disk.access(), 0, s.disk.access_header());
  EXPECT_EQ(s.bool_file.Create(s.bool_name, kBoolRecordSize), kOk);
  std::array<uint8_t, kBoolRecordSize> fresh{};
  // Record 0 holds the state of the session; the lists of search results begin at record 1.
  SessionRecord::Fresh().Encode(fresh);
  MustWrite(s.bool_file, 0, fresh);
}

SessionDatabase::~SessionDatabase() {
  CloseFiles();
  // The console is a member and ends with this object, so the global pointer must not keep its
  // address.
  SetConsole(nullptr);
}

// The first block goes into the record with the document's number, the others behind the last
// record in use. With nothing beyond record 5, a text of 600 bytes as document 5 takes records 5,
// 6 and 7, and the next free number is 8; the caller must not pass a number that a following block
// already occupies.
void SessionDatabase::AddIndexed(uint16_t number, std::string_view text) {
  SearchSession& s = session_;
  std::vector<uint32_t> records = {number};
  uint16_t last = std::max(db::DocLast(s.disk.access_header()), number);
  const size_t count = BlocksFor(text);
  for (size_t i = 1; i < count; ++i) records.push_back(++last);
  for (size_t i = 0; const db::Block& b : TextBlocks(number, text, records)) {
    MustWrite(s.disk.doc(), records[i++], b);
  }
  db::SetDocLast(s.disk.access_header(), last);
  MustWrite(s.disk.access(), 0, s.disk.access_header());
  // Takes the document number and not the last block, so in that example it is 5 while the last
  // DOC record is 7. The maximum lets documents be added in any order.
  db::SetIndexedMax(s.disk.doc_header(), std::max(db::IndexedMax(s.disk.doc_header()), number));
  MustWrite(s.disk.doc(), 1, s.disk.doc_header());
}

// Appends a new chain behind the last TERM record and returns its first record, which AddPending
// needs. The text alone makes nothing pending.
uint16_t SessionDatabase::AddTermText(uint16_t number, std::string_view text) {
  SearchSession& s = session_;
  uint16_t last = db::TermLast(s.disk.access_header());
  const uint16_t first = static_cast<uint16_t>(last + 1);
  const size_t count = BlocksFor(text);
  std::vector<uint32_t> records;
  for (size_t i = 0; i < count; ++i) records.push_back(++last);
  for (size_t i = 0; const db::Block& b : TextBlocks(number, text, records)) {
    MustWrite(s.disk.term(), records[i++], b);
  }
  db::SetTermLast(s.disk.access_header(), last);
  // A new document may have its text in TERM alone; its number still has to count as used in DOC.
  if (number > db::DocLast(s.disk.access_header())) db::SetDocLast(s.disk.access_header(), number);
  MustWrite(s.disk.access(), 0, s.disk.access_header());
  return first;
}

void SessionDatabase::AddPending(uint16_t number, uint16_t term_record, uint8_t status) {
  SearchSession& s = session_;
  // Entries are numbered from 1, without gaps.
  const uint16_t k = static_cast<uint16_t>(db::PendingCount(s.disk.access_header()) + 1);
  // The entry is written before the header counts it. If that fails, the function ends here and
  // the count stays as it was.
  ASSERT_TRUE(db::AppendPendingEntry(s.disk.access(), k,
                                     db::PendingEntry{number, term_record, k, status, 'U'}));
  db::SetPendingCount(s.disk.access_header(), k);
  MustWrite(s.disk.access(), 0, s.disk.access_header());
}

// Writes the list as a chain of BOOL records from record 1 on, over any earlier list, and makes it
// the current result. The length of the argument is stored in one byte, so it must not exceed 255.
void SessionDatabase::SetSelection(const std::vector<uint16_t>& documents,
                                   std::string_view argument) {
  SearchSession& s = session_;
  const size_t l = argument.size();
  // The fields before the list take 20 + l bytes, and this limit makes the list end at byte 512 at
  // the latest. Without an argument that is 246 documents: 20 + 492 = 512.
  const size_t per_record = (500 - (l + 8)) / 2;
  uint16_t record = 1;
  size_t done = 0;
  // Runs once even for an empty selection, which gives one record with a count of 0.
  do {
    std::array<uint8_t, kBoolRecordSize> r{};
    const size_t n = std::min(per_record, documents.size() - done);
    EncodeLE16(r, 0, record);
    // The count runs on over the records: 300 documents without an argument give 246 in the first
    // and 300 in the second. The fields of the record's head have the low byte first, those of the
    // list the high byte first.
    EncodeLE16(r, 9, static_cast<uint16_t>(done + n));
    r[11] = kCodeFind;
    r[12] = static_cast<uint8_t>(l);
    std::copy(argument.begin(), argument.end(), r.begin() + 13);
    r[13 + l] = 0;
    EncodeBE16(r, 14 + l, static_cast<uint16_t>(done + n));
    const bool more = done + n < documents.size();
    EncodeBE16(r, 16 + l, more ? 0x7FFF : 0);
    EncodeBE16(r, 18 + l, static_cast<uint16_t>(2 * n));
    for (size_t i = 0; i < n; ++i) EncodeBE16(r, 20 + l + 2 * i, documents[done + i]);
    MustWrite(s.bool_file, record, r);
    done += n;
    ++record;
  } while (done < documents.size());
  s.record = SessionRecord::Fresh();
  s.record.last_code = kCodeFind;
  // `record` is already one past the last one written, so a list that fits one record gives 1 and
  // 1.
  s.record.current = ListRef{1, static_cast<uint16_t>(record - 1)};
  s.record.resume_record = 1;
  s.record.resume_offset = 0;
}

// Replaces a record as it is, with no change to either header, so a test can also store a block
// the Add methods would not make.
void SessionDatabase::PutDocBlock(uint32_t record, const db::Block& block) {
  MustWrite(session_.disk.doc(), record, block);
}

void SessionDatabase::SetCommand(uint8_t code, std::string_view argument, bool word_follows) {
  CommandState& c = session_.command;
  c.code = code;
  c.argument = std::string(argument);
  c.word_follows = word_follows || !argument.empty();
  // Without a wildcard the search returns npos, and the minimum makes that the whole length:
  // "HAU*" gives 3, "HAUS" gives 4.
  c.prefix_length = std::min(c.argument.find_first_of("*?"), c.argument.size());
}

namespace {
template <size_t N>
std::array<uint8_t, N> ReadRecord(std::string_view name, uint32_t n) {
  // A handle of its own, so the session's open file and its header copies play no part in what is
  // read.
  RecordFile f;
  std::array<uint8_t, N> r{};
  EXPECT_EQ(f.Open(name, N), kOk) << name;
  EXPECT_EQ(f.Read(n, r), kOk) << name << " record " << n;
  f.Close();
  return r;
}
}  // namespace

db::Block SessionDatabase::DocRecord(uint32_t n) {
  return ReadRecord<256>(session_.disk.NameOf(db::DiskFile::kDoc), n);
}
db::Block SessionDatabase::TermRecord(uint32_t n) {
  return ReadRecord<256>(session_.disk.NameOf(db::DiskFile::kTerm), n);
}
db::Block SessionDatabase::Dummy1Record(uint32_t n) {
  return ReadRecord<256>(session_.disk.NameOf(db::DiskFile::kDummy1), n);
}
db::AccessRecord SessionDatabase::AccessRecordAt(uint32_t n) {
  return ReadRecord<512>(session_.disk.NameOf(db::DiskFile::kAccess), n);
}
// Counted from 1: entry 1 lies at the start of ACCESS record 1, entry 65 at the start of record 2.
db::PendingEntry SessionDatabase::Pending(uint16_t k) {
  const db::PendingLocation at = db::LocatePending(k);
  return db::DecodePendingEntry(AccessRecordAt(at.record), at.offset);
}

void SessionDatabase::CloseFiles() {
  for (RecordFile* f : {&session_.disk.doc(), &session_.disk.access(), &session_.disk.term(),
                        &session_.disk.dummy1(), &session_.disk.index(), &session_.bool_file}) {
    // The check lets a test close the files early and the destructor call this again.
    if (f->IsOpen()) f->Close();
  }
}

// Drive A is the folder A below the test directory. This reads from the host, past the record
// layer.
std::string SessionDatabase::DriveFile(std::string_view name) const {
  return ReadFileBytes(dir_.Path("A/" + std::string(name)));
}

void SessionDatabase::WriteDriveFile(std::string_view name, std::string_view bytes) const {
  WriteFileBytes(dir_.Path("A/" + std::string(name)), bytes);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

namespace {

// A view without a copy; the string must outlive it.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Payload bytes of an entry, and its items (2 bytes per posting, words as
// length-prefixed strings).
std::vector<std::vector<uint8_t>> Items(const LeafWord& w) {
  std::vector<std::vector<uint8_t>> items;
  if (w.type == kEntryDocuments) {
    for (uint16_t d : w.documents) {
      // High byte first: document 5 becomes 00 05.
      items.push_back({static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d & 0xFF)});
    }
  } else {
    for (const std::string& s : w.words) {
      // The length takes one byte, so a word can have at most 255.
      std::vector<uint8_t> item = {static_cast<uint8_t>(s.size())};
      item.insert(item.end(), s.begin(), s.end());
      items.push_back(item);
    }
  }
  return items;
}

}  // namespace

// Writes leaves from record 1 on, then a root above them. Words go in as given, without sorting,
// so the caller passes them in index order and picks per_leaf and per_portion so that each block
// has room. Two words with per_leaf 1 give leaves in records 1 and 2 and the root in record 3.
void BuildIndex(SessionDatabase& db, const std::vector<LeafWord>& words, size_t per_leaf) {
  SearchSession& s = db.session();
  RecordFile inv;
  ASSERT_EQ(inv.Create(s.disk.NameOf(db::DiskFile::kIndex), kIndexBlockSize), kOk);
  std::vector<std::pair<std::string, uint16_t>> leaves;  // first key, record
  uint16_t record = 1;
  IndexBlock leaf{};
  size_t used = 0, in_leaf = 0;
  auto open_leaf = [&](const std::string& key) {
    InitBlock(leaf, record, kBlockLeaf, 0);
    used = 0;
    in_leaf = 0;
    // The root later gets one entry for each leaf noted here.
    leaves.push_back({key, record});
  };
  auto close_block = [&]() {
    SetBlockUsedLength(leaf, static_cast<uint16_t>(used));
    ASSERT_EQ(inv.Write(record, leaf), kOk);
    ++record;
  };
  bool leaf_open = false;
  for (const LeafWord& w : words) {
    if (!leaf_open || in_leaf == per_leaf) {
      if (leaf_open) close_block();
      open_leaf(w.key);
      leaf_open = true;
    }
    const auto items = Items(w);
    // 0 means undivided. The minimum of 1 keeps the portion size above zero for a word without
    // items, which still gets an entry with no data.
    const size_t per = w.per_portion ? w.per_portion : std::max<size_t>(items.size(), 1);
    size_t done = 0;
    bool first_portion = true;
    do {
      // Five items with per_portion 2 go out as 2, 2 and 1. The entries carry the running counts
      // 2, 4 and 5, and only the last has kLinkLast.
      const size_t n = std::min(per, items.size() - done);
      std::vector<uint8_t> payload;
      for (size_t i = done; i < done + n; ++i) {
        payload.insert(payload.end(), items[i].begin(), items[i].end());
      }
      done += n;
      const bool more = done < items.size();
      if (!first_portion) {  // a continuation block for this portion
        // Closing moves on to the next record, so a continuation follows its leaf directly. It is
        // not noted in `leaves`, since it is reached through the leaf and not from the root.
        close_block();
        InitBlock(leaf, record, kBlockContinuation, 0);
        used = 0;
      }
      PutLeafHeader(leaf, used, Bytes(w.key), w.type, static_cast<uint16_t>(done),
                    more ? kLinkContinues : kLinkLast, static_cast<uint16_t>(payload.size()));
      used += LeafHeaderSize(w.key.size());
      std::copy(payload.begin(), payload.end(), BlockData(leaf).begin() + used);
      used += payload.size();
      first_portion = false;
    } while (done < items.size());
    ++in_leaf;
    // After several portions the open block is a continuation, which must not take another word;
    // counting the leaf as full makes the next word open a new one.
    if (w.per_portion) in_leaf = per_leaf;  // a continued entry ends its leaf
  }
  if (leaf_open) close_block();
  // Root of level 1 over the leaves, written last, and its copy in record 0.
  IndexBlock root{};
  InitBlock(root, record, kBlockRoot, 1);
  size_t at = 0;
  for (const auto& [key, child] : leaves) {
    PutIndexEntry(root, at, Bytes(key), child);
    at += IndexEntrySize(key.size());
  }
  SetBlockUsedLength(root, static_cast<uint16_t>(at));
  ASSERT_EQ(inv.Write(record, root), kOk);
  // The copy is the same block, so its header still names the root's own record and not 0.
  ASSERT_EQ(inv.Write(0, root), kOk);
  ASSERT_EQ(inv.Close(), kOk);
  // Opened after the builder has closed its handle, so the session starts from the complete file.
  ASSERT_EQ(s.disk.index().Open(s.disk.NameOf(db::DiskFile::kIndex), kIndexBlockSize), kOk);
}

}  // namespace kv::test
