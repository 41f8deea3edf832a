// Damage the update finds where it reads it: a database built by whole
// update runs, damaged in one place, then a further run with a changed and a
// new document waiting. The run reports the damage (code 16) and leaves the
// database files as they were but for the progress marker, which is 0: the
// search goes on with the index as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "tests/update/update_fixture.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

constexpr const char* kDatabaseFiles[] = {"ACCESS.KV0", "DOC.KV0", "TERM.KV0", "INV.KV0"};
// DOC.KV0 byte of the progress marker (record 1).
constexpr size_t kMarkerByte = db::kBlockSize + db::kProgressMarkerAt;

class DamageTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    SetConsole(&console_);
    test::PrepareDataDisk();
    // 300 documents: two words in every one (entries with continuation
    // blocks) and two of their own (leaves enough for a tree of index
    // blocks), taken in by whole runs.
    for (int i = 0; i < 300; ++i) {
      const std::string n = std::to_string(1000 + i);
      test::AddDocument("Titel " + n + "\r\nalle jede wort" + n + " satz" + n + "\r\n");
    }
    for (int runs = 0; runs < 4 && Run().find("Phase 4") != std::string::npos; ++runs) {
      if (db::PendingCount(test::ReadAccessHeader()) == 0) break;
    }
    ASSERT_EQ(db::PendingCount(test::ReadAccessHeader()), 0);
    ASSERT_EQ(Marker(), 4);
    // The next run's entries.
    test::ChangeDocument(5, "Titel neu\r\nanders\r\n");
    test::AddDocument("Titel dazu\r\nneues wort\r\n");
  }
  void TearDown() override { SetConsole(nullptr); }

  std::string Run() {
    ResetRunState();
    ClearFaults();
    console_ = StringConsole(std::string(20, '\n'));
    RunUpdateProgram();
    return console_.output();
  }
  uint8_t Marker() { return db::ProgressMarker(test::ReadDocRecord(1)); }
  std::string Path(const std::string& name) { return dir_.Path("A/" + name); }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const char* name : kDatabaseFiles) files[name] = test::ReadFileBytes(Path(name));
    files["DOC.KV0"][kMarkerByte] = 0;
    return files;
  }

  IndexBlock IndexRecord(uint32_t r) {
    const std::string bytes = test::ReadFileBytes(Path("INV.KV0"));
    IndexBlock b{};
    std::copy_n(bytes.begin() + r * kIndexBlockSize, kIndexBlockSize, b.begin());
    return b;
  }
  void SwapIndexRecords(uint32_t a, uint32_t b) {
    std::string bytes = test::ReadFileBytes(Path("INV.KV0"));
    std::swap_ranges(bytes.begin() + a * kIndexBlockSize, bytes.begin() + (a + 1) * kIndexBlockSize,
                     bytes.begin() + b * kIndexBlockSize);
    test::WriteFileBytes(Path("INV.KV0"), bytes);
  }
  uint32_t IndexRecords() {
    return static_cast<uint32_t>(test::ReadFileBytes(Path("INV.KV0")).size() / kIndexBlockSize);
  }
  // The first record from `from` on of block type `type`.
  uint32_t FirstOfType(uint8_t type, uint32_t from = 1) {
    for (uint32_t r = from; r < IndexRecords(); ++r) {
      if (BlockType(IndexRecord(r)) == type) return r;
    }
    ADD_FAILURE() << "no block of type " << int{type};
    return 0;
  }

  StringConsole console_;
};

std::string Report(const std::string& file) {
  return "Schreib/Lesefehler auf Datei: A:" + file + "  16\r\n";
}

TEST_F(DamageTest, EachDamageIsReportedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* reported;  // the file named in the report
    int marker;            // the marker left: 0, as no damage is met in phase 4
  } cases[] = {
      {"a pending entry naming another document's record",
       [&] {
         db::AccessRecord list{};
         const std::string bytes = test::ReadFileBytes(Path("ACCESS.KV0"));
         std::copy_n(bytes.begin() + db::kAccessRecordSize, list.size(), list.begin());
         // The change of document 5, the list's first entry, now names 6.
         db::PendingEntry e = db::DecodePendingEntry(list, 0);
         e.document = 6;
         db::EncodePendingEntry(list, 0, e);
         std::string changed = bytes;
         std::copy(list.begin(), list.end(), changed.begin() + db::kAccessRecordSize);
         test::WriteFileBytes(Path("ACCESS.KV0"), changed);
       },
       "TERM.KV0", 0},
      {"ACCESS.KV0 record 1 zeroed",
       [&] {
         std::string bytes = test::ReadFileBytes(Path("ACCESS.KV0"));
         std::fill_n(bytes.begin() + db::kAccessRecordSize, db::kAccessRecordSize, '\0');
         test::WriteFileBytes(Path("ACCESS.KV0"), bytes);
       },
       "ACCESS.KV0", 0},
      {"ACCESS.KV0 cut in the middle of a record",
       [&] {
         const std::string bytes = test::ReadFileBytes(Path("ACCESS.KV0"));
         test::WriteFileBytes(Path("ACCESS.KV0"), bytes.substr(0, bytes.size() - 100));
       },
       "ACCESS.KV0", 0},
      {"DOC.KV0 cut in the middle of a record",
       [&] {
         const std::string bytes = test::ReadFileBytes(Path("DOC.KV0"));
         test::WriteFileBytes(Path("DOC.KV0"), bytes.substr(0, bytes.size() - 1));
       },
       "DOC.KV0", 0},
      {"the root swapped with a leaf", [&] { SwapIndexRecords(IndexRecords() - 1, 3); }, "INV.KV0",
       0},
      {"record 0 swapped with a leaf", [&] { SwapIndexRecords(0, 3); }, "INV.KV0", 0},
      {"a continuation block followed by another entry's",
       [&] {
         const uint32_t first = FirstOfType(kBlockContinuation);
         const uint32_t next_leaf = FirstOfType(kBlockLeaf, first);
         SwapIndexRecords(first, FirstOfType(kBlockContinuation, next_leaf));
       },
       "INV.KV0", 0},
  };
  ASSERT_EQ(BlockType(IndexRecord(3)), kBlockLeaf);
  const std::map<std::string, std::string> good = Files();
  const std::string access = test::ReadFileBytes(Path("ACCESS.KV0"));
  const std::string doc = test::ReadFileBytes(Path("DOC.KV0"));
  const std::string index = test::ReadFileBytes(Path("INV.KV0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(Path("ACCESS.KV0"), access);
    test::WriteFileBytes(Path("DOC.KV0"), doc);
    test::WriteFileBytes(Path("INV.KV0"), index);
    c.damage();
    const std::map<std::string, std::string> damaged = Files();
    const std::string out = Run();
    EXPECT_NE(out.find(Report(c.reported)), std::string::npos) << out;
    EXPECT_TRUE(ErrorFlag());
    EXPECT_EQ(Files(), damaged);
    EXPECT_EQ(Marker(), c.marker);
  }
  // Mended, the database takes the run.
  test::WriteFileBytes(Path("ACCESS.KV0"), access);
  test::WriteFileBytes(Path("DOC.KV0"), doc);
  test::WriteFileBytes(Path("INV.KV0"), index);
  Run();
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(Marker(), 4);
  EXPECT_NE(Files(), good);
}

}  // namespace
}  // namespace kv::test
