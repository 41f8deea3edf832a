// The word sort of phase 2: order, reduction, synonym check, screen report,
// and the files it leaves, for inputs that form one, three and many runs.
#include "update/sort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"
#include "update/phase2.h"
#include "update/run_state.h"
#include "update/word_record.h"

namespace kv::test {
namespace {

using Records = std::vector<WordRecord>;

WordRecord A(std::string_view w, int16_t doc) { return WordRecord::Make(w, doc, kKindAdded); }
WordRecord D(std::string_view w, int16_t doc) { return WordRecord::Make(w, doc, kKindRemoved); }
WordRecord M(std::string_view w, int16_t group) {
  return WordRecord::Make(w, group, kKindMainWord);
}
WordRecord S(std::string_view w, int16_t group) { return WordRecord::Make(w, group, kKindMember); }

void WriteWordFile(const Records& records) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:KEYWORDS.KV0", kWordRecordSize), kOk);
  uint32_t n = 0;
  for (const WordRecord& r : records) ASSERT_EQ(f.Write(n++, r.bytes), kOk);
  ASSERT_EQ(f.Write(n, WordRecord::End().bytes), kOk);
  ASSERT_EQ(f.Close(), kOk);
}

Records ReadWordFile() {
  Records out;
  RecordFile f;
  EXPECT_EQ(f.Open("A:KEYWORDS.KV0", kWordRecordSize), kOk);
  for (uint32_t n = 0;; ++n) {
    WordRecord r;
    if (f.Read(n, r.bytes) != kOk) break;
    out.push_back(r);
  }
  f.Close();
  return out;
}

std::string Word(const WordRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data() + kWordCharsAt), r.length());
}

// What the sort must leave, computed the plain way: records in index order,
// per word and document "A" and "D" cancel, duplicates go, and only the first
// synonym record of a word stays. Ends with the end record.
Records Expected(Records in) {
  auto key = [](const WordRecord& r) {
    const int d = r.document() < 0 ? 32767 : r.document();
    return std::make_tuple(std::string(r.bytes.begin() + 1, r.bytes.begin() + 21), d, r.kind());
  };
  std::stable_sort(in.begin(), in.end(),
                   [&](const WordRecord& a, const WordRecord& b) { return key(a) < key(b); });
  Records out;
  for (size_t i = 0; i < in.size();) {
    size_t j = i;
    bool added = false, removed = false, synonym = false;
    while (j < in.size() && Word(in[j]) == Word(in[i]) && in[j].document() == in[i].document() &&
           (in[j].kind() == kKindAdded || in[j].kind() == kKindRemoved) ==
               (in[i].kind() == kKindAdded || in[i].kind() == kKindRemoved)) {
      added |= in[j].kind() == kKindAdded;
      removed |= in[j].kind() == kKindRemoved;
      synonym |= in[j].kind() == kKindMainWord || in[j].kind() == kKindMember;
      ++j;
    }
    if (synonym) {
      const bool first = out.empty() || Word(out.back()) != Word(in[i]) ||
                         (out.back().kind() != kKindMainWord && out.back().kind() != kKindMember);
      if (first) out.push_back(in[i]);
    } else if (added != removed) {
      out.push_back(in[i]);
    }
    i = j;
  }
  out.push_back(WordRecord::End());
  return out;
}

// Where the work files are: in memory (every input of these tests is far
// below the normal limit) or on the disk (a limit of 0).
enum class Place { kMemory, kDisk };

std::string PlaceName(Place p) { return p == Place::kMemory ? "InMemory" : "OnDisk"; }

class SortFixture : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  void TearDown() override {
    SetConsole(nullptr);
    SetWorkFilesInMemoryMax(kWorkFilesInMemoryMax);
  }
  void Use(Place p) { SetWorkFilesInMemoryMax(p == Place::kMemory ? kWorkFilesInMemoryMax : 0); }

  bool Sort() {
    UpdateRun run;
    run.disk.Select('A');
    return RunPhase2(run);
  }

  StringConsole console_;
};

class SortTest : public SortFixture, public ::testing::WithParamInterface<Place> {
 protected:
  void SetUp() override {
    SortFixture::SetUp();
    Use(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Places, SortTest, ::testing::Values(Place::kMemory, Place::kDisk),
                         [](const auto& info) { return PlaceName(info.param); });

std::string Dashes(size_t n) { return std::string(n, '-'); }

TEST_P(SortTest, EmptyWordFileGivesOnlyTheEndRecord) {
  WriteWordFile({});
  // A work file that a run ended before its end left goes as well.
  test::WriteFileBytes(dir_.Path("A/QJSORT2.KV0"), std::string(240, 'x'));
  EXPECT_TRUE(Sort());
  EXPECT_EQ(console_.output(), "\r\nPhase 2\r\n-\r\n0 W\224rter sortiert\r\n");
  EXPECT_EQ(ReadWordFile(), Records{WordRecord::End()});
  for (const char* f : {"A/QJSORT1.KV0", "A/QJSORT2.KV0", "A/QJSORT3.KV0", "A/QJSORT4.KV0"}) {
    EXPECT_FALSE(test::FileExistsOnHost(dir_.Path(f))) << f;
  }
}

// The word order is that of the bytes as unsigned numbers at every one of
// the 20 positions, whatever the bytes around the first difference.
TEST(WordOrderTest, FirstDifferingByteDecidesAtEveryPosition) {
  const std::pair<uint8_t, uint8_t> pairs[] = {{0x20, 0x21}, {0x7F, 0x80}, {0x00, 0xFF}};
  for (size_t at = 0; at < kMaxWordChars; ++at) {
    for (const auto& [low, high] : pairs) {
      std::array<uint8_t, kMaxWordChars> a, b;
      a.fill(0x41);
      b.fill(0x41);
      a[at] = low;
      b[at] = high;
      // Later bytes that would order the other way must not count.
      for (size_t i = at + 1; i < kMaxWordChars; ++i) {
        a[i] = 0xFF;
        b[i] = 0x00;
      }
      EXPECT_LT(CompareWordChars(a.data(), b.data()), 0) << at << " " << int{low};
      EXPECT_GT(CompareWordChars(b.data(), a.data()), 0) << at << " " << int{low};
      EXPECT_EQ(CompareWordChars(a.data(), a.data()), 0) << at;
    }
  }
}

TEST_P(SortTest, ReductionCases) {
  // Word, then document in ascending order, synonym records after the
  // documents; A+D cancel, D alone stays, duplicates go.
  const Records in = {A("HAUS", 12), S("HAUS", -3), A("HAUS", 3),  A("BAUM", 7), A("BAUM", 7),
                      A("ROT", 5),   D("ROT", 5),   D("GRUEN", 9), A("HAUSE", 4)};
  WriteWordFile(in);
  EXPECT_TRUE(Sort());
  const Records want = {A("BAUM", 7),  D("GRUEN", 9), A("HAUS", 3),     A("HAUS", 12),
                        S("HAUS", -3), A("HAUSE", 4), WordRecord::End()};
  EXPECT_EQ(ReadWordFile(), want);
  EXPECT_EQ(console_.output(), "\r\nPhase 2\r\n-\r\n6 W\224rter sortiert\r\n");
}

TEST_P(SortTest, OneRunProgressDashes) {
  // 100 records in order: one run; the sort reads 2 * 100 + 6 records, a dash
  // at the first read and at every 101st after it.
  Records in;
  for (int i = 0; i < 100; ++i) in.push_back(A("WORT", static_cast<int16_t>(5 + i)));
  WriteWordFile(in);
  EXPECT_TRUE(Sort());
  EXPECT_EQ(console_.output(), "\r\nPhase 2\r\n" + Dashes(3) + "\r\n100 W\224rter sortiert\r\n");
  EXPECT_EQ(ReadWordFile(), Expected(in));
}

// Inputs forming 1, 3 and many runs, with duplicates and cancelling pairs.
struct RunCase {
  const char* name;
  int records;
  bool descending;  // descending input gives runs of the heap's size
};

class SortRunsTest : public SortFixture,
                     public ::testing::WithParamInterface<std::tuple<RunCase, Place>> {};

TEST_P(SortRunsTest, MatchesPlainSort) {
  const RunCase c = std::get<0>(GetParam());
  Use(std::get<1>(GetParam()));
  std::mt19937 rng(c.records);
  Records in;
  for (int i = 0; i < c.records; ++i) {
    const int k = c.descending ? c.records - i : static_cast<int>(rng() % 4000);
    std::string w = "W" + std::to_string(k % 97 + 10);
    const int16_t doc = static_cast<int16_t>(5 + k % 53);
    const uint32_t pick = rng() % 10;
    in.push_back(pick == 0 ? D(w, doc) : A(w, doc));
    if (pick == 1) in.push_back(A(w, doc));  // duplicate
    if (pick == 2) in.push_back(D(w, doc));  // cancels
  }
  WriteWordFile(in);
  EXPECT_TRUE(Sort());
  const Records want = Expected(in);
  EXPECT_EQ(ReadWordFile(), want);
  const std::string& out = console_.output();
  const std::string tail = "\r\n" + std::to_string(want.size() - 1) + " W\224rter sortiert\r\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Runs, SortRunsTest,
                         ::testing::Combine(::testing::Values(RunCase{"one", 400, false},
                                                              RunCase{"three", 1300, true},
                                                              RunCase{"many", 9000, true},
                                                              RunCase{"random", 6000, false}),
                                            ::testing::Values(Place::kMemory, Place::kDisk)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  PlaceName(std::get<1>(info.param));
                         });

// The whole screen of the phase for inputs of several runs. Every record read
// by the sort, from KEYWORDS.KV0 or a work file, counts towards the dashes.
// Words W<k> for k from n down to 1 (each run holds what the heap takes, a
// little over 512 records), every 7th twice and every 11th also removed.
struct ScreenCase {
  const char* name;
  int words;
  size_t dashes;
};

class SortScreenTest : public SortFixture,
                       public ::testing::WithParamInterface<std::tuple<ScreenCase, Place>> {};

TEST_P(SortScreenTest, DashesAndCountToTheByte) {
  const ScreenCase c = std::get<0>(GetParam());
  Use(std::get<1>(GetParam()));
  Records in;
  for (int k = c.words; k >= 1; --k) {
    char w[16];
    std::snprintf(w, sizeof w, "W%05d", k);
    in.push_back(A(w, 5));
    if (k % 7 == 0) in.push_back(A(w, 5));
    if (k % 11 == 0) in.push_back(D(w, 5));
  }
  WriteWordFile(in);
  EXPECT_TRUE(Sort());
  const int kept = c.words - c.words / 11;
  EXPECT_EQ(console_.output(), "\r\nPhase 2\r\n" + Dashes(c.dashes) + "\r\n" +
                                   std::to_string(kept) + " W\224rter sortiert\r\n");
  EXPECT_EQ(ReadWordFile(), Expected(in));
}

// "three": 1357 records in 3 runs, one to each of the first three work
// files; the single merge pass writes KEYWORDS.KV0. The sort reads the input
// and its end record (1358), the first record of each work file (3), each
// record once in the merge (1357), and the first record of KEYWORDS.KV0
// twice when it is opened again (2): 2720 reads, a dash at the 1st and every
// 101st after it.
// "many": 9869 records in 20 runs, distributed for 5 merge levels (31 runs,
// 11 of them dummies); 40885 reads.
INSTANTIATE_TEST_SUITE_P(Screens, SortScreenTest,
                         ::testing::Combine(::testing::Values(ScreenCase{"three", 1100, 27},
                                                              ScreenCase{"many", 8000, 405}),
                                            ::testing::Values(Place::kMemory, Place::kDisk)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  PlaceName(std::get<1>(info.param));
                         });

// The same sort with the work files in memory and on the disk: KEYWORDS.KV0
// and the screen to the byte, on random words (with duplicates, cancelling
// pairs and words in two synonym groups) that form about sixty runs over
// seven merge levels. Only the disk way makes work files on the disk; both
// write KEYWORDS.KV0 anew over its own blocks (the same file, cut to its
// new length at the end).
TEST_F(SortFixture, InMemoryAndOnDiskGiveTheSameBytes) {
  std::mt19937 rng(15);
  Records in;
  for (int i = 0; i < 60000; ++i) {
    const uint32_t k = rng() % 20000;
    const std::string w = "W" + std::to_string(k % 3000) + std::string(k % 7, 'X');
    const uint32_t pick = rng() % 100;
    const int16_t doc = static_cast<int16_t>(1 + rng() % 900);
    if (pick == 0) {
      in.push_back((rng() & 1) ? M(w, static_cast<int16_t>(-1 - rng() % 50))
                               : S(w, static_cast<int16_t>(-1 - rng() % 50)));
    } else {
      in.push_back(pick < 20 ? D(w, doc) : A(w, doc));
    }
  }
  struct Result {
    std::string keywords;
    std::string screen;
    size_t work_file_changes = 0;
    bool tail_cut = false;
    bool same_inode = false;
    bool ok = false;
  };
  auto sort = [&](Place p) {
    Use(p);
    WriteWordFile(in);
    const std::string path = dir_.Path("A/KEYWORDS.KV0");
    struct stat before {};
    EXPECT_EQ(::stat(path.c_str(), &before), 0);
    ResetRunState();
    console_ = StringConsole("\n");
    ClearFaults();
    LogHostChanges(true);
    Result r;
    r.ok = Sort();
    LogHostChanges(false);
    for (const std::string& change : HostChangeLog()) {
      if (change.find("QJSORT") != std::string::npos) ++r.work_file_changes;
      // Written over the blocks of the input, the file is cut at its close.
      if (change == "truncate KEYWORDS.KV0") r.tail_cut = true;
    }
    struct stat after {};
    EXPECT_EQ(::stat(path.c_str(), &after), 0);
    r.same_inode = before.st_ino == after.st_ino;
    r.keywords = test::ReadFileBytes(path);
    r.screen = console_.output();
    return r;
  };
  const Result memory = sort(Place::kMemory);
  const Result disk = sort(Place::kDisk);
  EXPECT_FALSE(disk.ok);  // the words in two synonym groups
  EXPECT_EQ(memory.ok, disk.ok);
  EXPECT_NE(disk.screen.find("Synonym mehr als einmal spezifiziert"), std::string::npos);
  EXPECT_GT(disk.screen.size(), 600u);
  EXPECT_EQ(memory.screen, disk.screen);
  EXPECT_EQ(memory.keywords, disk.keywords);
  EXPECT_GT(disk.work_file_changes, 100u);
  EXPECT_EQ(memory.work_file_changes, 0u);
  EXPECT_TRUE(memory.same_inode);
  EXPECT_TRUE(disk.same_inode);
  EXPECT_TRUE(memory.tail_cut);
  EXPECT_TRUE(disk.tail_cut);
}

TEST_P(SortTest, WordInTwoSynonymGroupsStopsThePhase) {
  WriteWordFile({M("AUTO", -1), S("WAGEN", -1), S("AUTO", -4), M("KFZ", -4)});
  EXPECT_FALSE(Sort());
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(
      console_.output(),
      "\r\nPhase 2\r\n-\r\nSynonym mehr als einmal spezifiziert\r\nSynonym-Wort: AUTO\r\n"
      "\r\n3 W\224rter sortiert\r\nNotieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN");
  EXPECT_EQ(ReadWordFile(),
            (Records{M("AUTO", -1), M("KFZ", -4), S("WAGEN", -1), WordRecord::End()}));
}

TEST_P(SortTest, FileErrorsAreReportedAndWorkFilesDeleted) {
  Records in;
  for (int i = 0; i < 1300; ++i) in.push_back(A("W" + std::to_string(1300 - i), 5));
  for (FileStep step : {FileStep::kRead, FileStep::kWrite, FileStep::kCreate}) {
    for (uint32_t nth : {1u, 700u}) {
      WriteWordFile(in);
      ClearFaults();
      ResetRunState();
      console_ = StringConsole("\n");
      ArmFault(step, nth, step == FileStep::kCreate ? kFailed : kWriteFailed);
      const bool ok = Sort();
      if (StepCount(step) < nth) continue;  // fewer steps of this kind
      EXPECT_FALSE(ok);
      EXPECT_NE(console_.output().find("Notieren Sie die Fehlermeldung"), std::string::npos);
      EXPECT_EQ(console_.output().find(" W\224rter sortiert"), std::string::npos);
      for (const char* f : {"A/QJSORT1.KV0", "A/QJSORT2.KV0", "A/QJSORT3.KV0", "A/QJSORT4.KV0"}) {
        EXPECT_FALSE(test::FileExistsOnHost(dir_.Path(f))) << f;
      }
    }
  }
}

}  // namespace
}  // namespace kv::test
