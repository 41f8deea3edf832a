/*
 * Builds the files of a small database in a temporary program directory and runs the search
 * program over them. Word entries are packed into leaf and continuation blocks, index levels are
 * stacked on top up to a root, and the result is written as INV.KV0; a separate in-memory database
 * supplies the access, document and term files. The session fixture starts the search at its first
 * Run, so the files are written before that, and it keeps one console and session until Finish.
 */
#include "tests/search/search_fixture.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/config.h"
#include "platform/record_file.h"
#include "search/search_program.h"

namespace kv::test {

IndexWord Docs(std::string key, std::vector<uint16_t> documents) {
  return IndexWord{std::move(key), kEntryDocuments, std::move(documents), {}};
}
IndexWord MainWord(std::string key, std::vector<std::string> members) {
  return IndexWord{std::move(key), kEntryMainWord, {}, std::move(members)};
}
IndexWord Member(std::string key, std::string main_word) {
  return IndexWord{std::move(key), kEntryMember, {}, {std::move(main_word)}};
}

namespace {

// A block before its record number is known.
struct Draft {
  uint8_t type = kBlockLeaf;
  uint8_t level = 0;
  std::vector<uint8_t> data;
};

// Cuts the payload into units that must not be split between blocks: a document number as two
// bytes, high byte first (300 is 01 2C), or a word behind its length byte. Types other than
// kEntryDocuments take their payload from words, so documents set on such an entry are not
// written.
std::vector<std::vector<uint8_t>> PayloadItems(const IndexWord& w) {
  std::vector<std::vector<uint8_t>> items;
  if (w.type == kEntryDocuments) {
    for (uint16_t d : w.documents) items.push_back({uint8_t(d >> 8), uint8_t(d & 0xFF)});
  } else {
    for (const std::string& word : w.words) {
      std::vector<uint8_t> item{uint8_t(word.size())};
      item.insert(item.end(), word.begin(), word.end());
      items.push_back(item);
    }
  }
  return items;
}

// Writes 1 length byte, the key, 1 type byte and three 16-bit values, high byte first: key length
// plus 8 bytes, 12 for HAUS. BuildIndex reckons with the same size, so the two must change
// together.
void PutHeader(std::vector<uint8_t>& data, const IndexWord& w, uint16_t count, uint16_t link,
               uint16_t nbytes) {
  data.push_back(uint8_t(w.key.size()));
  data.insert(data.end(), w.key.begin(), w.key.end());
  data.push_back(w.type);
  for (uint16_t v : {count, link, nbytes}) {
    data.push_back(uint8_t(v >> 8));
    data.push_back(uint8_t(v & 0xFF));
  }
}

IndexBlock Finish(const Draft& d, uint16_t record) {
  IndexBlock b{};
  InitBlock(b, record, d.type, d.level);
  // A draft that is too long fails the test, and the capped copy below keeps it from running past
  // the block.
  EXPECT_LE(d.data.size(), kBlockDataSize);
  std::copy_n(d.data.begin(), std::min(d.data.size(), kBlockDataSize), BlockData(b).begin());
  SetBlockUsedLength(b, uint16_t(d.data.size()));
  return b;
}

struct Child {
  std::string key;
  uint16_t record;
};

// Packs children from up to but not including to, each as length byte, key and record number, high
// byte first. The key is the first one found below that child.
Draft IndexDraft(const std::vector<Child>& children, size_t from, size_t to, uint8_t type,
                 uint8_t level) {
  Draft d{type, level, {}};
  for (size_t i = from; i < to; ++i) {
    d.data.push_back(uint8_t(children[i].key.size()));
    d.data.insert(d.data.end(), children[i].key.begin(), children[i].key.end());
    d.data.push_back(uint8_t(children[i].record >> 8));
    d.data.push_back(uint8_t(children[i].record & 0xFF));
  }
  return d;
}

}  // namespace

std::vector<IndexBlock> BuildIndex(const std::vector<IndexWord>& words, IndexShape shape) {
  // Leaves, each with its continuation blocks, and the first key of each.
  std::vector<std::vector<Draft>> leaves;
  std::vector<std::string> first_keys;
  auto new_leaf = [&](const std::string& key) {
    leaves.push_back({Draft{}});
    first_keys.push_back(key);
  };
  for (const IndexWord& w : words) {
    const auto items = PayloadItems(w);
    const size_t header = w.key.size() + 8;
    const size_t first_item = items.empty() ? 0 : items[0].size();
    // A leaf is closed once it has continuation blocks, or when the header and first item no
    // longer fit. With capacity 45 and four-letter keys an entry of one document takes 12 + 2
    // bytes: three make 42, and a fourth opens a new leaf.
    if (leaves.empty() || leaves.back().size() > 1 ||
        leaves.back().back().data.size() + header + first_item > shape.leaf_capacity) {
      new_leaf(w.key);
    }
    size_t next = 0;
    uint16_t count = 0;
    for (;;) {
      // Fetched anew in each round, because adding a continuation block below can move the drafts
      // and leave an older reference dangling.
      Draft& block = leaves.back().back();
      // The capacity must hold the header plus any single item: the subtraction is unsigned, and
      // the loop advances only when an item fits.
      const size_t room = shape.leaf_capacity - block.data.size() - header;
      std::vector<uint8_t> payload;
      while (next < items.size() && payload.size() + items[next].size() <= room) {
        payload.insert(payload.end(), items[next].begin(), items[next].end());
        ++next;
        ++count;
      }
      const bool last = next == items.size();
      // The count runs on across the portions, so the last one carries the total. With capacity
      // 200, VIEL with 400 documents behind ALT gets 87, 181, 275, 369 and 400. A word without
      // items still gets one header, with count 0 and kLinkLast.
      PutHeader(block.data, w, count, last ? kLinkLast : kLinkContinues, uint16_t(payload.size()));
      block.data.insert(block.data.end(), payload.begin(), payload.end());
      if (last) break;
      leaves.back().push_back(Draft{kBlockContinuation, 0, {}});
    }
  }

  // Record 0 is held free for the copy of the root, so real blocks start at 1 and a block's record
  // number equals its place in the vector.
  std::vector<IndexBlock> file(1);
  std::vector<Child> children;
  auto emit = [&](const Draft& d) {
    const uint16_t record = uint16_t(file.size());
    file.push_back(Finish(d, record));
    return record;
  };
  // With a fanout of 1 the levels above would never get shorter and the loop below would not end.
  const size_t fanout = std::max<size_t>(shape.fanout, 2);
  const bool one_level = leaves.size() <= fanout;
  std::vector<Child> level_items;
  for (size_t g = 0; g < leaves.size(); g += fanout) {
    const size_t end = std::min(leaves.size(), g + fanout);
    std::vector<Child> group;
    for (size_t i = g; i < end; ++i) {
      // The record number is taken before emit, which then puts the leaf there and its
      // continuation blocks directly behind it.
      group.push_back({first_keys[i], uint16_t(file.size())});
      for (const Draft& d : leaves[i]) emit(d);
    }
    if (one_level) {
      level_items = group;
    } else {
      const uint16_t r = emit(IndexDraft(group, 0, group.size(), kBlockIndex, 1));
      level_items.push_back({group.front().key, r});
    }
  }
  uint8_t level = one_level ? 1 : 2;
  // Each round replaces the list by one entry per index block until the rest fits in the root. Ten
  // leaves with fanout 3 give four blocks of level 1, two of level 2 and a root of level 3.
  while (level_items.size() > fanout) {
    std::vector<Child> upper;
    for (size_t g = 0; g < level_items.size(); g += fanout) {
      const size_t end = std::min(level_items.size(), g + fanout);
      const uint16_t r = emit(IndexDraft(level_items, g, end, kBlockIndex, level));
      upper.push_back({level_items[g].key, r});
    }
    level_items = upper;
    ++level;
  }
  const uint16_t root = emit(IndexDraft(level_items, 0, level_items.size(), kBlockRoot, level));
  file[0] = file[root];
  return file;
}

std::string DriveA(const TempProgramDir& dir, std::string_view name) {
  return dir.Path("A/" + std::string(name));
}

void WriteIndex(const TempProgramDir& dir, const std::vector<IndexBlock>& blocks) {
  test::MarkDatabaseCrafted();
  std::string bytes;
  // Blocks are joined without gaps, so their order in the vector decides their record numbers in
  // the file.
  for (const IndexBlock& b : blocks) bytes.append(b.begin(), b.end());
  WriteFileBytes(DriveA(dir, "INV.KV0"), bytes);
}

TestDatabase::TestDatabase(uint16_t indexed_max) {
  // Records 0 to 4 are set aside, which is why the tests number their documents from 5. Record 1
  // stays blank here and is filled from doc_header in Write.
  doc.resize(5);
  doc[0] = db::ReservedDocRecord();
  db::SetIndexedMax(doc_header, indexed_max);
  doc[4] = db::EmptyDirectory();
  term.resize(5);
}

// Links the records in the given order, numbering the blocks from 1; a next record of 0 ends the
// chain. The text area is filled with kTextEnd first, so a part shorter than the block is followed
// by end marks, while a full block has none.
void TestDatabase::PutChain(std::vector<db::Block>& file, std::vector<uint16_t> records,
                            uint16_t document, std::string_view text) {
  for (size_t i = 0; i < records.size(); ++i) {
    db::Block b{};
    const uint16_t next = i + 1 < records.size() ? records[i + 1] : 0;
    db::EncodeBlockHeader(b, db::TextBlockHeader(uint16_t(i + 1), next, document));
    auto area = db::BlockText(b);
    std::fill(area.begin(), area.end(), db::kTextEnd);
    const size_t from = i * db::kTextCapacity;
    const size_t n = std::min(db::kTextCapacity, text.size() - std::min(text.size(), from));
    std::copy_n(text.begin() + from, n, area.begin());
    if (file.size() <= records[i]) file.resize(records[i] + 1);
    file[records[i]] = b;
  }
}

void TestDatabase::AddDocument(uint16_t number, std::string_view text) {
  const size_t blocks = std::max<size_t>(1, (text.size() + db::kTextCapacity) / db::kTextCapacity);
  // Together with the line above this rounds up, with at least one block: a text of exactly one
  // capacity gives 2 - 1 = 1 block, and an empty text gives 1.
  const size_t exact = text.size() % db::kTextCapacity == 0 && !text.empty() ? 1 : 0;
  std::vector<uint16_t> records{number};
  // The first block sits at the document's own number and further ones go behind the highest
  // record in use. A number that such a further block already occupies must not be added later, as
  // it would overwrite that block.
  uint16_t last = std::max(db::DocLast(access), number);
  for (size_t i = 1; i < blocks - exact; ++i) records.push_back(++last);
  db::SetDocLast(access, last);
  PutChain(doc, records, number, text);
}

// Unlike in AddDocument, the first block also goes behind the last term record. Its number is
// returned because a pending entry has to refer to it.
uint16_t TestDatabase::AddTermText(uint16_t document, std::string_view text) {
  const size_t blocks = std::max<size_t>(1, (text.size() + db::kTextCapacity) / db::kTextCapacity);
  const size_t exact = text.size() % db::kTextCapacity == 0 && !text.empty() ? 1 : 0;
  std::vector<uint16_t> records;
  uint16_t last = db::TermLast(access);
  for (size_t i = 0; i < blocks - exact; ++i) records.push_back(++last);
  db::SetTermLast(access, last);
  PutChain(term, records, document, text);
  return records.front();
}

void TestDatabase::Write(const TempProgramDir& dir) const {
  test::MarkDatabaseCrafted();
  auto join = [](const auto& records) {
    std::string bytes;
    for (const auto& r : records) bytes.append(r.begin(), r.end());
    return bytes;
  };
  std::vector<db::Block> d = doc;
  // Works on copies and extends them so that the last record named in the access record exists in
  // the file, even if nothing was put there.
  d.resize(std::max<size_t>(d.size(), db::DocLast(access) + 1));
  d[1] = doc_header;
  std::vector<db::Block> t = term;
  t.resize(std::max<size_t>(t.size(), db::TermLast(access) + 1));
  std::vector<db::AccessRecord> a{access};
  a.insert(a.end(), pending.begin(), pending.end());
  WriteFileBytes(DriveA(dir, "ACCESS.KV0"), join(a));
  WriteFileBytes(DriveA(dir, "DOC.KV0"), join(d));
  WriteFileBytes(DriveA(dir, "TERM.KV0"), join(t));
  WriteFileBytes(DriveA(dir, "DUMMY1.KV0"), join(std::vector<db::Block>(t.size())));
}

void SearchSessionTest::Fresh() {
  // Ends the running session while its directory still exists. The reset further down also
  // matters: a plain assignment would create the new directory before removing the old one.
  Finish();
  s_ = SearchSession{};
  dir_.reset();
  dir_ = std::make_unique<TempProgramDir>();
}

// Writes no document texts; the numbers given in words need no documents behind them for a search
// step.
void SearchSessionTest::Index(const std::vector<IndexWord>& words, IndexShape shape) {
  TestDatabase db;
  db.Write(*dir_);
  WriteIndex(*dir_, BuildIndex(words, shape));
}

std::string SearchSessionTest::Run(std::string_view input) {
  if (!console_) {
    console_ = std::make_unique<StringConsole>();
    SetConsole(console_.get());
    EXPECT_TRUE(LoadConfiguration());
    StartUp(s_);
  }
  // Drops what start-up or an earlier call printed, so the result belongs to this input alone.
  // Run("") thus just starts the session.
  console_->ClearOutput();
  console_->AddInput(input);
  // Makes one call per line feed, including lines that answer a question, and stops once the loop
  // has ended, so commands after that point are not processed.
  for (char c : input) {
    if (c == '\n' && !LoopEnded(s_)) ProcessCommand(s_);
  }
  return console_->output();
}

void SearchSessionTest::Finish() {
  // The session has to end while the console is still there. Without a console nothing was
  // started, so a repeated call does nothing here.
  if (console_) EndSearch(s_);
  console_.reset();
  SetConsole(nullptr);
}

std::string RunSearch(std::string_view input) {
  StringConsole console{std::string(input)};
  SetConsole(&console);
  RunSearchProgram();
  // The console is local to this function and must not stay registered after the return.
  SetConsole(nullptr);
  return console.output();
}

// Returns an empty vector if the file can't be opened or the record can't be read, so callers
// check the size before they index into it.
std::vector<uint8_t> ReadRecordOf(std::string_view name, uint32_t record_size, uint32_t record) {
  RecordFile f;
  if (f.Open(name, record_size) != kOk) return {};
  std::vector<uint8_t> bytes(record_size);
  if (f.Read(record, bytes) != kOk) return {};
  return bytes;
}

std::string PromptFor(std::string_view command) {
  return "\r\nDatenplatte: A. Befehl eingeben: " + std::string(command) + "\r\n";
}

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace kv::test
