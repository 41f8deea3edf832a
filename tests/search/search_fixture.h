// Helpers for the search tests: crafted index files INV.KV0, small databases
// on drive A, and runs of the search program on a scripted console.
#ifndef KV_TESTS_SEARCH_SEARCH_FIXTURE_H_
#define KV_TESTS_SEARCH_SEARCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "search/session.h"
#include "tests/support/test_env.h"

namespace kv::test {

using test::FileExistsOnHost;
using test::ProgramDirTest;
using test::ReadFileBytes;
using test::TempProgramDir;
using test::WriteFileBytes;

// One leaf entry of a crafted index.
struct IndexWord {
  std::string key;
  uint8_t type = kEntryDocuments;
  std::vector<uint16_t> documents;  // type 0
  std::vector<std::string> words;   // type 2: the members; type 3: the main word
};

IndexWord Docs(std::string key, std::vector<uint16_t> documents);
IndexWord MainWord(std::string key, std::vector<std::string> members);
IndexWord Member(std::string key, std::string main_word);

struct IndexShape {
  size_t leaf_capacity = kBlockDataSize;  // data bytes used per leaf (small: many leaves)
  size_t fanout = 40;                     // entries per index block (small: more levels)
};

// The records of INV.KV0 as the update program lays them out: leaves in key
// order, each followed by its continuation blocks, every level-1 index block
// right after the last of its leaves, higher levels after them, the root last
// and its copy in record 0. `words` must be in index order.
std::vector<IndexBlock> BuildIndex(const std::vector<IndexWord>& words, IndexShape shape = {});

// The host path of file `name` on drive A of the program directory `dir`.
std::string DriveA(const TempProgramDir& dir, std::string_view name);

void WriteIndex(const TempProgramDir& dir, const std::vector<IndexBlock>& blocks);

// A database on drive A: ACCESS.KV0, DOC.KV0, TERM.KV0, DUMMY1.KV0 as the
// preparation leaves them, with the header fields and texts a test sets.
class TestDatabase {
 public:
  // `indexed_max`: highest document number covered by the index (0 = the
  // database was never indexed).
  explicit TestDatabase(uint16_t indexed_max = 1000);

  // The text of document `number` as a DOC.KV0 chain starting at record
  // `number`; further blocks take the records after the last one in use.
  void AddDocument(uint16_t number, std::string_view text);
  // A new text in TERM.KV0 (taken after the last TERM record in use); returns
  // its first record.
  uint16_t AddTermText(uint16_t document, std::string_view text);

  void Write(const TempProgramDir& dir) const;

  db::AccessRecord access = db::PreparedAccessHeader();
  db::Block doc_header{};
  std::vector<db::Block> doc;             // DOC.KV0 records
  std::vector<db::Block> term;            // TERM.KV0 records
  std::vector<db::AccessRecord> pending;  // ACCESS.KV0 records 1 and up

 private:
  static void PutChain(std::vector<db::Block>& file, std::vector<uint16_t> records,
                       uint16_t document, std::string_view text);
};

// Runs kvmain in-process on `input` (lines separated by "\n") and returns
// what it wrote to the console.
std::string RunSearch(std::string_view input);

// Record `record` of a file through the host layer (which sees writes that
// are still buffered by open handles); empty when it cannot be read.
std::vector<uint8_t> ReadRecordOf(std::string_view name, uint32_t record_size, uint32_t record);

// The text a search session writes for the prompt line of `command`.
std::string PromptFor(std::string_view command);

// A search session run in-process command by command on drive A of a fresh
// program directory, so BOOL.KV0 can be looked at before the end deletes it.
class SearchSessionTest : public ::testing::Test {
 protected:
  SearchSessionTest() { Fresh(); }
  // Ends a running session and starts over in a new program directory.
  void Fresh();
  // A database with the index made of `words`.
  void Index(const std::vector<IndexWord>& words, IndexShape shape = {});
  // Starts the session on the first call, then runs the commands of `input`
  // (one per line) and returns what they wrote.
  std::string Run(std::string_view input);
  // Ends the session (EndSearch) when it runs.
  void Finish();
  void TearDown() override { Finish(); }
  std::vector<uint8_t> BoolRecord(uint32_t n) { return ReadRecordOf("A:BOOL.KV0", 512, n); }

  std::unique_ptr<TempProgramDir> dir_;
  std::unique_ptr<StringConsole> console_;
  SearchSession s_;
};

// The bytes of a string as a vector, for comparisons with records.
std::vector<uint8_t> Bytes(std::string_view s);

}  // namespace kv::test

#endif  // KV_TESTS_SEARCH_SEARCH_FIXTURE_H_
