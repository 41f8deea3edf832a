// A database at its limits, through the driver and the real programs (kv,
// kvmeny, kvnew, kvupd, kvmain and the scripted word processor kvfakeedit,
// all beside this test): DOC.KV0 filled up to the last record the free-record
// map covers, and document numbers used up to the last one. Every way in is
// refused with nothing changed, a failing update returns to the menu, the
// search still works, and deleting a document makes room for the next update.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "db/database.h"
#include "tests/support/kv_session.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LimitsTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    bin_ = OwnFolder();
    for (const char* program : {"kv", "kvmeny", "kvnew", "kvupd", "kvmain", "kvfakeedit"}) {
      if (::access((bin_ + "/" + program).c_str(), X_OK) != 0) {
        GTEST_SKIP() << program << " is not built beside the tests";
      }
    }
    PrepareKvSessions(dir_, bin_);
  }

  // One session of kv on `input`; the word processor writes `edited`.
  std::string Session(const std::string& input, const std::string& edited = "") {
    return KvSession(dir_, bin_, input, edited);
  }

  std::string File(const char* name) const {
    return ReadFileBytes(dir_.Path(std::string("A/") + name));
  }
  db::AccessRecord AccessHeader() const {
    db::AccessRecord h{};
    const std::string bytes = File("ACCESS.KV0");
    std::copy_n(bytes.begin(), std::min(bytes.size(), h.size()), h.begin());
    return h;
  }
  db::Block DocRecord(uint32_t r) const {
    db::Block b{};
    const std::string bytes = File("DOC.KV0");
    if (bytes.size() >= (r + 1) * 256) std::copy_n(bytes.begin() + r * 256, 256, b.begin());
    return b;
  }
  std::string Snapshot() const {
    return File("ACCESS.KV0") + "|" + File("DOC.KV0") + "|" + File("TERM.KV0") + "|" +
           File("INV.KV0");
  }

  // A prepared disk holding, through LESE and the update, one document of
  // `big_blocks` blocks (number 5) and the three one-block documents 6, 7, 8
  // ("eins", "zwei", "drei"): DOC.KV0 then ends at record big_blocks + 7.
  void FillDatabase(uint32_t big_blocks) {
    const std::string title = "Gross\r\n";
    std::string body;
    const size_t body_size = 247 * (big_blocks - 1) + 1 - title.size();
    while (body.size() < body_size) body += "gross ";
    body.resize(body_size);
    WriteFileBytes(dir_.Path("A/X.TXT"), title + body +
                                             "%%%%%Eins\r\neins\r\n%%%%%Zwei\r\nzwei\r\n"
                                             "%%%%%Drei\r\ndrei\r\n");
    const std::string out = Session("VOR\nGrenzen\nE\nL X.TXT\nN\nB\n\232\nB\n");
    ASSERT_EQ(db::PendingCount(AccessHeader()), 0) << out;
    ASSERT_EQ(db::DocLast(AccessHeader()), big_blocks + 7);
    ::unlink(dir_.Path("A/X.TXT").c_str());
  }

  // The database checker, when it is built beside the tests: no problem.
  void ExpectSoundDatabase() {
    if (::access((bin_ + "/kvcheck").c_str(), X_OK) != 0) return;
    const auto [status, out] = Kvcheck(dir_, bin_);
    EXPECT_EQ(status, 0) << out;
  }

  std::string bin_;
};

const std::string kNoRoom = "Datenbank voll: Platz f\201r h\224chstens ";

TEST_F(LimitsTest, FullDatabaseRefusesEveryEntryAndDeletingMakesRoom) {
  FillDatabase(32761);  // up to record 32768: no record left
  ASSERT_EQ(db::DocLast(AccessHeader()), db::kMapCoverage);
  const std::string full = Snapshot();

  // SCHREIB, KOPIE and LESE in the entry dialog, then a change in the search
  // whose text is one block longer than the old one.
  WriteFileBytes(dir_.Path("A/Y.TXT"), "Kurz\r\nkurz\r\n%%%%%Lang\r\n");
  std::string out = Session("E\nS\nNeu\nK 6\nKopie\nL Y.TXT\nN\nB\nI\nV 6\nB\nB\n",
                            "Eins\r\n" + std::string(300, 'x'));
  EXPECT_EQ(Count(out, "\a" + kNoRoom + "0 Zeichen"), 3u) << out;
  EXPECT_NE(out.find(kNoRoom + "247 Zeichen\r\n"
                               "Der ge\204nderte Text konnte nicht \201bernommen werden\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, "Das neue Dokument hat die Nummer"), 0u);
  EXPECT_TRUE(Snapshot() == full);

  // A changed text that does not fit waits in the pending list (as a
  // database from an earlier build may hold it): three TERM.KV0 blocks for
  // document 6, whose old text has one.
  {
    db::AccessRecord header = AccessHeader();
    std::string term = File("TERM.KV0");
    const std::string text = "Eins\r\n" + std::string(600, 'n') + " neu\r\n";
    for (uint16_t i = 0; i < 3; ++i) {
      db::Block b{};
      b.fill(db::kTextEnd);
      db::EncodeBlockHeader(b, db::TextBlockHeader(i + 1, i < 2 ? 6 + i : 0, 6));
      const std::string part = text.substr(247 * i, 247);
      std::copy(part.begin(), part.end(), db::BlockText(b).begin());
      term.resize(256 * (5 + i));
      term.append(b.begin(), b.end());
    }
    WriteFileBytes(dir_.Path("A/TERM.KV0"), term);
    db::SetTermLast(header, 7);
    db::SetPendingCount(header, 1);
    db::AccessRecord list{};
    db::EncodePendingEntry(list, 0, db::PendingEntry{6, 5, 1, db::kStatusChanged, 'U'});
    std::string access(header.begin(), header.end());
    access.append(list.begin(), list.end());
    WriteFileBytes(dir_.Path("A/ACCESS.KV0"), access);
  }
  const std::string doc_before = File("DOC.KV0");
  const std::string index_before = File("INV.KV0");

  // The update stops before it changes anything and the menu comes back;
  // the search works on the index as it stands, and LOESCHEN makes room.
  out = Session("\232\n\nI\nF gross\nL 5\nJ\nB\nB\n");
  EXPECT_EQ(Count(out, "Suchindex-\232berarbeitung"), 1u) << out;
  EXPECT_NE(out.find("Datenbank voll: es fehlen 2 freie S\204tze in der Datei: A:DOC.KV0\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("1 Dokument(e) erf\201llt(en) alle Bedingungen"), std::string::npos) << out;
  EXPECT_NE(out.find("Dokument 5 gel\224scht"), std::string::npos) << out;
  // Of DOC.KV0 only the progress marker in the header has changed.
  EXPECT_EQ(db::ProgressMarker(DocRecord(1)), 0);
  EXPECT_TRUE(File("DOC.KV0").substr(2 * 256) == doc_before.substr(2 * 256));
  EXPECT_TRUE(File("INV.KV0") == index_before);
  EXPECT_EQ(db::PendingCount(AccessHeader()), 2);

  // The next update finishes: the removal, newest, frees the records first.
  out = Session("\232\nI\nF neu\nB\nB\n");
  EXPECT_NE(out.find("1 ver\204nderte Dokumente verarbeitet\r\n0 neue Dokumente verarbeitet\r\n"
                     "1 Dokumente entfernt\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("1 Dokument(e) erf\201llt(en) alle Bedingungen"), std::string::npos) << out;
  EXPECT_EQ(db::PendingCount(AccessHeader()), 0);
  EXPECT_EQ(db::ProgressMarker(DocRecord(1)), 4);
  EXPECT_EQ(db::SearchableCount(DocRecord(1)), 3);
  const db::BlockHeader six = db::DecodeBlockHeader(DocRecord(6));
  EXPECT_EQ(six.owner, 6);
  EXPECT_NE(six.next, 0);
  ExpectSoundDatabase();
}

TEST_F(LimitsTest, DocumentNumbersUpToTheLastAreIndexed) {
  FillDatabase(32459);  // DOC.KV0 up to record 32466: 300 numbers left
  std::string file;
  for (int i = 1; i <= 305; ++i) {
    file += "Nummer " + std::to_string(i) + "\r\nwort" + std::to_string(i) + "\r\n";
    if (i < 305) file += "%%%%%";
  }
  WriteFileBytes(dir_.Path("A/Y.TXT"), file);
  std::string out = Session("E\nL Y.TXT\nN\nB\nB\n");
  EXPECT_NE(out.find("Dokument 32766 verarbeitet"), std::string::npos);
  EXPECT_NE(out.find("\aDatenbank voll: keine Dokumentnummer mehr frei"), std::string::npos);
  EXPECT_EQ(db::PendingCount(AccessHeader()), 300);
  EXPECT_EQ(db::DocLast(AccessHeader()), db::kHighestDocumentNumber);

  // Three runs take the 300 entries; the last document is found.
  out = Session("\232\nI\nF wort300\nT\nB\nB\n");
  EXPECT_EQ(Count(out, "Suchindex-\232berarbeitung"), 3u);
  EXPECT_EQ(db::PendingCount(AccessHeader()), 0);
  EXPECT_EQ(db::SearchableCount(DocRecord(1)), 304);
  EXPECT_NE(out.find("1 Dokument(e) erf\201llt(en) alle Bedingungen"), std::string::npos) << out;
  EXPECT_NE(out.find("Nummer 300"), std::string::npos) << out;
  ExpectSoundDatabase();
}

}  // namespace
}  // namespace kv::test
