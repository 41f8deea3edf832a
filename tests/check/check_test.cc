// The database check on databases built by whole update runs: a sound one
// passes, and each kind of damage is reported with its file and record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "check/database_check.h"
#include "common/bytes.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "db/free_map.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "search/search_program.h"
#include "tests/support/database_fixture.h"
#include "tests/support/held_folder.h"
#include "tests/support/kv_session.h"
#include "update/update_program.h"

namespace kv::test {
namespace {

using check::CheckDatabase;
using check::CheckReport;
using check::Outcome;

// Runs the update program until the pending list is worked off.
void RunUpdateChain() {
  StringConsole console;
  SetConsole(&console);
  for (int run = 0; run < 10 && db::PendingCount(ReadAccessHeader()) > 0; ++run) {
    RunUpdateProgram();
  }
  SetConsole(nullptr);
  ASSERT_EQ(db::PendingCount(ReadAccessHeader()), 0) << console.output();
}

// Rewrites the status of pending entry k, as the search does on LÖSCHEN.
void SetStatus(uint16_t k, uint8_t status) {
  RecordFile access;
  ASSERT_EQ(access.Open("A:ACCESS.KV0", db::kAccessRecordSize), kOk);
  db::PendingEntry e;
  ASSERT_TRUE(db::ReadPendingEntry(access, k, e));
  e.status = status;
  ASSERT_TRUE(db::RewritePendingEntry(access, k, e));
  ASSERT_EQ(access.Close(), kOk);
}

std::string Text(int i) {
  std::string text =
      "Titel " + std::to_string(i) + "\r\nGemeinsam wort" + std::to_string(i) + " der Wagen\r\n";
  // Every seventh text takes three blocks.
  if (i % 7 == 0) {
    for (int j = 0; j < 90; ++j) text += "lang" + std::to_string(j) + " ";
  }
  return text;
}

bool IsDocumentHead(uint16_t d) {
  const db::BlockHeader h = db::DecodeBlockHeader(ReadDocRecord(d));
  return h.owner == d && h.sequence == 1;
}

IndexBlock IndexRecord(uint32_t r) {
  const std::string bytes = SystemFileBytes("A:INV.KV0");
  IndexBlock b{};
  std::copy_n(bytes.begin() + r * kIndexBlockSize, kIndexBlockSize, b.begin());
  return b;
}

void WriteIndexRecord(uint32_t r, const IndexBlock& b) {
  std::string bytes = SystemFileBytes("A:INV.KV0");
  std::copy(b.begin(), b.end(), bytes.begin() + r * kIndexBlockSize);
  WriteSystemFile("A:INV.KV0", bytes);
}

uint32_t IndexRecords() {
  return static_cast<uint32_t>(SystemFileBytes("A:INV.KV0").size() / kIndexBlockSize);
}

// The leaf record that holds the document entry of `key`.
uint32_t WordRecord(std::string_view key) {
  for (uint32_t r = 1; r < IndexRecords(); ++r) {
    static IndexBlock b;
    b = IndexRecord(r);
    if (BlockType(b) != kBlockLeaf) continue;
    LeafEntryCursor c(b);
    while (c.Next()) {
      const std::string k(c.entry().key.begin(), c.entry().key.end());
      if (k == key && c.entry().type == kEntryDocuments) return r;
    }
  }
  ADD_FAILURE() << "no leaf entry " << key;
  return 0;
}

// The first leaf record and the data offset of entry `n` (from 0) in it.
struct EntryAt {
  uint32_t record = 0;
  LeafEntry entry;
};
EntryAt LeafEntryOf(uint32_t leaf_number, size_t n) {
  uint32_t seen = 0;
  for (uint32_t r = 1; r < IndexRecords(); ++r) {
    static IndexBlock b;
    b = IndexRecord(r);
    if (BlockType(b) != kBlockLeaf || seen++ != leaf_number) continue;
    LeafEntryCursor c(b);
    for (size_t i = 0; c.Next(); ++i) {
      if (i == n) return EntryAt{r, c.entry()};
    }
  }
  ADD_FAILURE() << "no leaf entry " << n << " in leaf " << leaf_number;
  return {};
}

// The sound database: 260 documents (one word in all of them, so that its
// postings need continuation blocks; every seventh text three blocks long),
// stop words and a synonym group, worked off in three update runs; then
// three texts changed (one grows, one shrinks) and two documents deleted,
// worked off by a fourth run.
class CheckTest : public ProgramDirTest {
 public:
  void SetUp() override {
    PrepareDataDisk();
    WriteSystemFile("A:STOPWORD.TXT", "der die das\r\n");
    WriteSystemFile("A:SYNONYM.TXT", "Auto = Wagen, Kfz;\r\n");
    for (int i = 1; i <= 260; ++i) documents_.push_back(AddDocument(Text(i)));
    ASSERT_NO_FATAL_FAILURE(RunUpdateChain());
    ChangeDocument(documents_[0], Text(7) + "neu");
    ChangeDocument(documents_[6], "kurz");
    ChangeDocument(documents_[9], "zehn zehn");
    DeleteDocument(documents_[13]);
    DeleteDocument(documents_[20]);
    ASSERT_NO_FATAL_FAILURE(RunUpdateChain());
  }

  // A document whose chain has three blocks, and its block records.
  std::vector<uint16_t> LongChain(size_t nth = 0) {
    for (uint16_t d : documents_) {
      std::vector<uint16_t> chain{d};
      for (uint16_t r = db::DecodeBlockHeader(ReadDocRecord(d)).next; r != 0;
           r = db::DecodeBlockHeader(ReadDocRecord(r)).next) {
        chain.push_back(r);
      }
      if (chain.size() == 3 && nth-- == 0) return chain;
    }
    ADD_FAILURE() << "no chain of three blocks";
    return {0, 0, 0};
  }

  // Damage written past the test helpers, which take a written record for a
  // crafted database.
  static void SetNext(uint16_t record, uint16_t next) {
    db::Block b = ReadDocRecord(record);
    EncodeLE16(b, db::kNextAt, next);
    RecordFile doc;
    ASSERT_EQ(doc.Open("A:DOC.KV0", db::kBlockSize), kOk);
    ASSERT_EQ(doc.Write(record, b), kOk);
    ASSERT_EQ(doc.Close(), kOk);
  }

  // "wort30" becomes "wurt30" in the text of the 30th document, which is
  // returned.
  uint16_t ChangeWord30() {
    const uint16_t d = documents_[29];
    db::Block b = ReadDocRecord(d);
    std::string text(b.begin() + db::kTextAt, b.end());
    const size_t at = text.find("wort30");
    EXPECT_NE(at, std::string::npos);
    b[db::kTextAt + at + 1] = 'u';
    RecordFile doc;
    EXPECT_EQ(doc.Open("A:DOC.KV0", db::kBlockSize), kOk);
    EXPECT_EQ(doc.Write(d, b), kOk);
    return d;
  }

  std::vector<uint16_t> documents_;
};

bool Reported(const CheckReport& report, std::string_view file, uint32_t record,
              std::string_view text) {
  for (const check::Problem& p : report.problems) {
    if (p.file == file && p.record == record && p.text.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string Lines(const CheckReport& report) { return report.Text('A'); }

TEST_F(CheckTest, ADatabaseBuiltByWholeUpdateRunsIsSound) {
  const CheckReport report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);
  EXPECT_EQ(Lines(report), "Laufwerk A: keine Fehler gefunden\r\n");
  // Continuation blocks and the synonym entries are there to be checked.
  bool continuation = false;
  for (uint32_t r = 1; r < IndexRecords(); ++r) {
    continuation = continuation || BlockType(IndexRecord(r)) == kBlockContinuation;
  }
  EXPECT_TRUE(continuation);
}

TEST_F(CheckTest, PendingWorkIsSound) {
  // New, changed and deleted documents waiting for the next update, and a
  // new document deleted before it was indexed.
  AddDocument("ganz neu");
  ChangeDocument(documents_[1], "anders");
  DeleteDocument(documents_[2]);
  AddDocument("gleich weg");
  SetStatus(4, db::kStatusDroppedNew);
  const CheckReport report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);
}

// A kill or a power cut during an entry may leave blocks past the last DOC
// record of the ACCESS header; the next entry writes over them. They are
// free, unless a chain reaches them.
TEST_F(CheckTest, BlocksPastTheLastRecordAreFreeUnlessAChainReachesThem) {
  RecordFile access;
  ASSERT_EQ(access.Open("A:ACCESS.KV0", db::kAccessRecordSize), kOk);
  db::AccessRecord header{};
  ASSERT_EQ(access.Read(0, header), kOk);
  ASSERT_EQ(access.Close(), kOk);
  const uint16_t last = db::DocLast(header);
  // What an entry writes first: the free block of the record it takes.
  const db::Block left = db::FreeBlock();
  RecordFile doc;
  ASSERT_EQ(doc.Open("A:DOC.KV0", db::kBlockSize), kOk);
  ASSERT_EQ(doc.Write(last + 1, left), kOk);
  ASSERT_EQ(doc.Write(last + 2, left), kOk);
  ASSERT_EQ(doc.Close(), kOk);
  CheckReport report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);

  const std::vector<uint16_t> a = LongChain(0);
  SetNext(a[2], static_cast<uint16_t>(last + 2));
  report = CheckDatabase('A');
  EXPECT_TRUE(Reported(report, "A:DOC.KV0", last + 2u, "hinter dem letzten DOC-Satz"))
      << Lines(report);
  dir_.ExpectDatabaseProblems({"hinter dem letzten DOC-Satz", "in der Kette von Dokument"});
}

// A pending list cut within a record: the entries are not read from what
// is left of it (with the fill a cut record reads with), the walk ends there.
TEST_F(CheckTest, APendingListCutWithinARecordEndsTheWalkAtTheCut) {
  AddDocument("neu");
  const std::string bytes = SystemFileBytes("A:ACCESS.KV0");
  ASSERT_EQ(bytes.size(), 2 * db::kAccessRecordSize);
  WriteSystemFile("A:ACCESS.KV0", bytes.substr(0, db::kAccessRecordSize + 4));
  dir_.SkipDatabaseCheck("damaged on purpose; the report is asserted here");
  const CheckReport report = CheckDatabase('A', check::CheckOptions{.texts = false});
  EXPECT_TRUE(Reported(report, "A:ACCESS.KV0", 1, "endet mitten im Satz")) << Lines(report);
  EXPECT_TRUE(Reported(report, "A:ACCESS.KV0", 0, "1 Eintr\204ge in der Liste")) << Lines(report);
  for (const check::Problem& p : report.problems)
    EXPECT_NE(p.text.rfind("Eintrag ", 0), 0u) << p.Line();
}

struct Damage {
  const char* name;
  // Damages the database; returns the file, record and text expected.
  std::function<std::tuple<std::string, uint32_t, std::string>(CheckTest&)> apply;
  check::CheckOptions options{};
};

TEST_F(CheckTest, EveryDamageIsReportedWithItsFileAndRecord) {
  const std::vector<Damage> damages = {
      {"a record in two chains",
       [](CheckTest& t) {
         const std::vector<uint16_t> a = t.LongChain(0);
         const std::vector<uint16_t> b = t.LongChain(1);
         t.SetNext(a[2], b[1]);
         return std::tuple{std::string("A:DOC.KV0"), uint32_t{b[1]},
                           std::string("liegt in den Ketten von Dokument")};
       }},
      {"an orphan record",
       [](CheckTest& t) {
         const std::vector<uint16_t> a = t.LongChain(0);
         t.SetNext(a[1], 0);
         return std::tuple{std::string("A:DOC.KV0"), uint32_t{a[2]},
                           std::string("den keine Kette erreicht")};
       }},
      {"a loop",
       [](CheckTest& t) {
         const std::vector<uint16_t> a = t.LongChain(0);
         t.SetNext(a[2], a[1]);
         return std::tuple{std::string("A:DOC.KV0"), uint32_t{a[1]}, std::string("im Kreis")};
       }},
      {"a bad used length",
       [](CheckTest&) {
         const EntryAt at = LeafEntryOf(0, 0);
         IndexBlock b = IndexRecord(at.record);
         SetBlockUsedLength(b, static_cast<uint16_t>(BlockUsedLength(b) + 3));
         WriteIndexRecord(at.record, b);
         return std::tuple{std::string("A:INV.KV0"), at.record, std::string("besch\204digt")};
       }},
      {"keys out of order",
       [](CheckTest&) {
         const EntryAt at = LeafEntryOf(0, 3);
         IndexBlock b = IndexRecord(at.record);
         b[kBlockDataOffset + at.entry.offset + 1] = '!';
         WriteIndexRecord(at.record, b);
         return std::tuple{std::string("A:INV.KV0"), at.record, std::string("steht nicht nach")};
       }},
      {"a posting to a missing document",
       [](CheckTest&) {
         const EntryAt at = LeafEntryOf(0, 0);
         IndexBlock b = IndexRecord(at.record);
         const size_t last = kBlockDataOffset + at.entry.offset + at.entry.size - 2;
         EncodeBE16(b, last, 32000);
         WriteIndexRecord(at.record, b);
         return std::tuple{std::string("A:INV.KV0"), at.record,
                           std::string("nennt Dokument 32000, das keinen Text hat")};
       }},
      {"a count that does not match",
       [](CheckTest&) {
         const EntryAt at = LeafEntryOf(1, 1);
         IndexBlock b = IndexRecord(at.record);
         const size_t count =
             kBlockDataOffset + at.entry.offset + 1 + at.entry.key.size() + kLeafCountAfterKey;
         EncodeBE16(b, count, static_cast<uint16_t>(at.entry.count + 1));
         WriteIndexRecord(at.record, b);
         return std::tuple{std::string("A:INV.KV0"), at.record, std::string("COUNT")};
       }},
      {"a number of documents that does not match",
       [](CheckTest&) {
         db::Block header = ReadDocRecord(db::kHeaderRecord);
         db::SetSearchableCount(header, static_cast<uint16_t>(db::SearchableCount(header) + 1));
         RecordFile doc;
         EXPECT_EQ(doc.Open("A:DOC.KV0", db::kBlockSize), kOk);
         EXPECT_EQ(doc.Write(db::kHeaderRecord, header), kOk);
         return std::tuple{std::string("A:DOC.KV0"), uint32_t{db::kHeaderRecord},
                           std::string("Anzahl der Dokumente")};
       }},
      {"an index cut in the middle of a record",
       [](CheckTest&) {
         const std::string bytes = SystemFileBytes("A:INV.KV0");
         const uint32_t last = static_cast<uint32_t>(bytes.size() / kIndexBlockSize - 1);
         WriteSystemFile("A:INV.KV0", bytes.substr(0, bytes.size() - 100));
         return std::tuple{std::string("A:INV.KV0"), last, std::string("endet mitten im Satz")};
       }},
      {"a pending entry with a bad TERM chain",
       [](CheckTest&) {
         const uint16_t d = AddDocument(Text(14));
         const db::PendingEntry e = [] {
           RecordFile access;
           EXPECT_EQ(access.Open("A:ACCESS.KV0", db::kAccessRecordSize), kOk);
           db::PendingEntry entry;
           EXPECT_TRUE(db::ReadPendingEntry(access, 1, entry));
           return entry;
         }();
         EXPECT_EQ(e.document, d);
         RecordFile term;
         EXPECT_EQ(term.Open("A:TERM.KV0", db::kBlockSize), kOk);
         db::Block block{};
         EXPECT_EQ(term.Read(e.term_record, block), kOk);
         EncodeLE16(block, db::kNextAt, 9999);
         EXPECT_EQ(term.Write(e.term_record, block), kOk);
         EXPECT_EQ(term.Close(), kOk);
         return std::tuple{std::string("A:TERM.KV0"), uint32_t{e.term_record},
                           std::string("geht weiter in Satz 9999")};
       }},
      {"a root that differs from record 0",
       [](CheckTest&) {
         IndexBlock b = IndexRecord(0);
         b[kBlockDataOffset + 1] ^= 0x01;
         WriteIndexRecord(0, b);
         return std::tuple{std::string("A:INV.KV0"), uint32_t{0},
                           std::string("ist nicht gleich der Wurzel")};
       }},
      {"a word missing from a document's postings",
       [](CheckTest& t) {
         const uint16_t d = t.ChangeWord30();
         return std::tuple{std::string("A:DOC.KV0"), uint32_t{d},
                           std::string("Wort \"WURT30\" des Textes fehlt im Index")};
       },
       check::CheckOptions{.stop_words_as_indexed = true}},
      // "WURT30" may have been a stop word when the text was indexed, but
      // the text does not hold "WORT30".
      {"a posting of a word the text does not hold",
       [](CheckTest& t) {
         const uint16_t d = t.ChangeWord30();
         return std::tuple{std::string("A:INV.KV0"), WordRecord("WORT30"),
                           "Eintrag \"WORT30\" nennt Dokument " + std::to_string(d) +
                               ", dessen Text das Wort nicht enth\204lt"};
       }},
  };
  const std::string sound = SystemFileBytes("A:DOC.KV0");
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    TempProgramDir fresh;  // each case on a database of its own
    SetUp();
    fresh.SkipDatabaseCheck("damaged on purpose; the report is asserted here");
    const auto [file, record, text] = damage.apply(*this);
    const CheckReport report = CheckDatabase('A', damage.options);
    EXPECT_EQ(report.outcome, Outcome::kProblems);
    EXPECT_EQ(report.ExitStatus(), 1);
    EXPECT_TRUE(Reported(report, file, record, text))
        << "expected " << file << " Satz " << record << ": ..." << text << "\n"
        << Lines(report);
  }
}

// Damaged copies of the database: a few random bytes changed in one of its
// files. Whatever the bytes, the check reads every file to its end and
// answers, and a change it finds is reported as a problem, never as a
// failure to check.
TEST_F(CheckTest, RandomDamageNeverBreaksTheCheck) {
  const std::vector<std::string> files = {"A:ACCESS.KV0", "A:DOC.KV0", "A:TERM.KV0", "A:INV.KV0"};
  std::vector<std::string> sound;
  for (const std::string& f : files) sound.push_back(SystemFileBytes(f));
  std::mt19937 rng(9);
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    const size_t f = rng() % files.size();
    std::string bytes = sound[f];
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
      bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    WriteSystemFile(files[f], bytes);
    const CheckReport report = CheckDatabase('A', check::CheckOptions{round % 2 == 0});
    EXPECT_NE(report.outcome, Outcome::kCannotCheck) << round << " " << report.failure;
    found += report.outcome == Outcome::kProblems;
    WriteSystemFile(files[f], sound[f]);
  }
  // Many changes hit bytes that nothing reads (the emptied TERM.KV0, the fill
  // after a text's end, the unused parts of records); about a third matter.
  EXPECT_GT(found, 60);
}

// A new document deleted before it was indexed: the update gives the record
// taken for its number back to the map, once, so that the database is sound
// again after the run, and also after a rerun of an entry that was worked off
// already. The number may then go to the next new document.
TEST_F(CheckTest, TheRecordOfANewDocumentDeletedBeforeItWasIndexedIsFreed) {
  const uint16_t d = AddDocument("gleich weg");
  SetStatus(1, db::kStatusDroppedNew);
  ASSERT_EQ(CheckDatabase('A').outcome, Outcome::kClean);
  const std::string access = SystemFileBytes("A:ACCESS.KV0");
  RunUpdateChain();
  CheckReport report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);
  // The entry once more, as a run that stopped before its commit leaves it.
  const std::string doc = SystemFileBytes("A:DOC.KV0");
  WriteSystemFile("A:ACCESS.KV0", access);
  RunUpdateChain();
  EXPECT_EQ(SystemFileBytes("A:DOC.KV0").substr(2 * db::kBlockSize),
            doc.substr(2 * db::kBlockSize));
  report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);
  // The number goes to the next new document while the entry is still
  // there: the record is that document's now and stays taken.
  WriteSystemFile("A:ACCESS.KV0", access);
  ASSERT_EQ(AddDocument("der Nachfolger"), d);
  RunUpdateChain();
  report = CheckDatabase('A');
  EXPECT_EQ(report.outcome, Outcome::kClean) << Lines(report);
  EXPECT_TRUE(IsDocumentHead(d));
}

// A free-record map whose group names a record that is no map block: the
// update stops in phase 1, before it changes anything, so the search goes on
// with the index as it stands; the check names the damage.
TEST_F(CheckTest, ADamagedFreeRecordMapStopsTheUpdateBeforeItChangesAnything) {
  RecordFile doc;
  ASSERT_EQ(doc.Open("A:DOC.KV0", db::kBlockSize), kOk);
  db::Block directory{};
  ASSERT_EQ(db::ReadDirectory(doc, directory), db::MapStatus::kOk);
  ASSERT_NE(db::GetGroupEntry(directory, 1).map_record, 0);
  const uint16_t text_record = documents_[3];
  db::SetGroupEntry(directory, 1, db::GroupEntry{text_record, 1});
  ASSERT_EQ(db::WriteDirectory(doc, directory), db::MapStatus::kOk);
  ASSERT_EQ(doc.Close(), kOk);
  DeleteDocument(documents_[4]);  // a run that frees records through the map
  const std::string index = SystemFileBytes("A:INV.KV0");
  std::string doc_bytes = SystemFileBytes("A:DOC.KV0");

  const std::string out = RunHere(RunUpdateProgram, std::string(20, '\n'));
  EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:DOC.KV0  16\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Phase 2"), std::string::npos);
  const std::string after = SystemFileBytes("A:DOC.KV0");
  EXPECT_EQ(db::ProgressMarker(ReadDocRecord(db::kHeaderRecord)), 0);
  doc_bytes[db::kBlockSize + db::kProgressMarkerAt] = 0;
  EXPECT_TRUE(after == doc_bytes);
  EXPECT_TRUE(SystemFileBytes("A:INV.KV0") == index);

  const std::string search = RunHere(RunSearchProgram, "F WORT30\n\nB\n");
  EXPECT_NE(search.find("1 Dokument(e) erf\201llt(en) alle Bedingungen"), std::string::npos)
      << search;

  const CheckReport report = CheckDatabase('A');
  EXPECT_TRUE(Reported(report, "A:DOC.KV0", text_record,
                       "Kartenblock der Gruppe 1 hat nicht den Typ \"M\""))
      << Lines(report);
  dir_.SkipDatabaseCheck("the map is damaged on purpose; the report is asserted here");
}

TEST_F(CheckTest, KvcheckPrintsTheProblemsAndEndsWithTheirStatus) {
  auto run_in = [&](const std::string& locale, const std::string& args) {
    return Kvcheck(dir_, KV_BIN_DIR, args, locale);
  };
  auto run = [&](const std::string& args) { return run_in("C", args); };
  EXPECT_EQ(run("A"), (std::pair{0, std::string("Laufwerk A: keine Fehler gefunden\r\n")}));
  const std::vector<uint16_t> a = LongChain(0);
  SetNext(a[2], a[1]);
  dir_.ExpectDatabaseProblems({"l\204uft im Kreis"});
  const std::string loop = "A:DOC.KV0 Satz " + std::to_string(a[1]) + ": Kette von Dokument " +
                           std::to_string(a[0]) + " l\204uft im Kreis (von Satz " +
                           std::to_string(a[2]) + ")\r\n";
  const std::string what_to_do =
      "Was tun: Handbuch, Abschnitt \"Eine besch\204digte Datei: kvcheck\" (man kvcheck).\r\n"
      "Lesbare Texte retten: belmora export --to DATEI, dann VOR und LESE DATEI.\r\n";
  // -s leaves out the texts, which the loop does not touch.
  EXPECT_EQ(run("-s A"), (std::pair{1, loop + "Laufwerk A: 1 Fehler gefunden\r\n" + what_to_do}));
  // Under a UTF-8 locale the same lines in UTF-8 with LF line ends.
  auto utf8 = [](std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) continue;
      if (text[i] == '\204') {
        out += "\xC3\xA4";
      } else if (text[i] == '\201') {
        out += "\xC3\xBC";
      } else {
        out += text[i];
      }
    }
    return out;
  };
  EXPECT_EQ(run_in("C.UTF-8", "-s A"),
            (std::pair{1, utf8(loop + "Laufwerk A: 1 Fehler gefunden\r\n" + what_to_do)}));
  EXPECT_EQ(
      run_in("C.UTF-8", "B"),
      (std::pair{2, std::string("Keine Datenbank auf Laufwerk B\nLaufwerk B: nicht gepr\xC3\xBC"
                                "ft\n")}));
  // Nothing on the disk was changed, neither its bytes nor its times.
  const auto disk = [&] {
    std::string all;
    for (const char* name : {"ACCESS.KV0", "DOC.KV0", "TERM.KV0", "DUMMY1.KV0", "INV.KV0"}) {
      struct stat st {};
      ::stat(dir_.Path(std::string("A/") + name).c_str(), &st);
      all += name + std::string(":") + std::to_string(st.st_mtim.tv_nsec) + ":" +
             ReadFileBytes(dir_.Path(std::string("A/") + name));
    }
    return all;
  };
  const std::string before = disk();
  EXPECT_EQ(run("A").first, 1);
  EXPECT_EQ(disk(), before);
  EXPECT_EQ(run("B").first, 2);
  EXPECT_EQ(run("B").second, "Keine Datenbank auf Laufwerk B\r\nLaufwerk B: nicht gepr\201ft\r\n");
  EXPECT_EQ(run("").first, 2);
  // A session at work on the disk: its files may be changing under the check.
  const HeldFolder other(dir_.Path("A"));
  ASSERT_TRUE(other.held());
  const auto [status, out] = run("A");
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("Das System wird schon benutzt"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv::test
