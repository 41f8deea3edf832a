// The stop words changed as the handbook allows (LEER, the file edited or
// deleted) on a database in use, through the driver and the built programs:
// the database stays sound and kvcheck says so after every step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/kv_session.h"

namespace kv::test {
namespace {

class StopWordSessionTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    PrepareKvSessions(dir_, bin_);
    dir_.StopWordsChanged();
  }
  std::string Session(const std::string& input, const std::string& edited = "") {
    return KvSession(dir_, bin_, input, edited);
  }
  std::pair<int, std::string> Kvcheck() { return test::Kvcheck(dir_, bin_); }

  const std::string bin_ = KV_BIN_DIR;
};

const std::pair<int, std::string> kSound{0, "Laufwerk A: keine Fehler gefunden\r\n"};

TEST_F(StopWordSessionTest, KvcheckFindsTheDatabaseSoundAfterEveryStep) {
  // Documents 5, 6 and 7, indexed without stop words.
  WriteFileBytes(dir_.Path("A/X.TXT"),
                 "Eins\r\nder Hund und die Katze\r\n%%%%%Zwei\r\ndas Haus der Eltern\r\n"
                 "%%%%%Drei\r\ndie Stadt am Fluss\r\n");
  std::string out = Session("VOR\nWoerter\nE\nL X.TXT\nN\nB\n\232\nB\n");
  ASSERT_NE(out.find("3 neue Dokumente verarbeitet"), std::string::npos) << out;
  EXPECT_EQ(Kvcheck(), kSound);

  // LEER: three stop words, which the index holds for every document.
  out = Session("LEER\nB\n", "der die das\r\n");
  ASSERT_EQ(ReadFileBytes(dir_.Path("A/STOPWORD.TXT")), "der die das\r\n") << out;
  EXPECT_EQ(Kvcheck(), kSound);
  out = Session("\232\nB\n");
  ASSERT_NE(out.find("Leerw\224rter k\224nnen nicht gesucht werden"), std::string::npos) << out;
  EXPECT_EQ(Kvcheck(), kSound);

  // SCHREIB (document 8) and LESE (document 9) of texts with stop words;
  // LÖSCHEN of the new document 8 before it was indexed and of document 6,
  // indexed before DER and DAS were stop words.
  WriteFileBytes(dir_.Path("A/Y.TXT"), "Neun\r\ndie Uhr der Kirche\r\n");
  out = Session("E\nS\nAcht\n\nL Y.TXT\nN\nB\nB\n", "der Garten\r\n");
  ASSERT_NE(out.find("Das neue Dokument hat die Nummer 8"), std::string::npos) << out;
  EXPECT_EQ(Kvcheck(), kSound);
  out = Session("INFO\nL 8\nJ\nL 6\nJ\nB\nB\n");
  ASSERT_NE(out.find("Dokument 8 gel\224scht"), std::string::npos) << out;
  ASSERT_NE(out.find("Dokument 6 gel\224scht"), std::string::npos) << out;
  EXPECT_EQ(Kvcheck(), kSound);
  out = Session("\232\nB\n");
  ASSERT_NE(out.find("1 neue Dokumente verarbeitet"), std::string::npos) << out;
  ASSERT_NE(out.find("1 Dokumente entfernt"), std::string::npos) << out;
  EXPECT_EQ(Kvcheck(), kSound);
  // Document 6 is gone from the index, its stop words too.
  out = Session("INFO\nF DER\n\nF HAUS\nB\nB\n");
  EXPECT_NE(out.find("   DER (1)\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Kein Dokument erf\201llte alle Bedingungen"), std::string::npos) << out;

  // The stop-word file deleted: documents 5 and 7 were indexed with the
  // words 9 was indexed without.
  ASSERT_EQ(::unlink(dir_.Path("A/STOPWORD.TXT").c_str()), 0);
  EXPECT_EQ(Kvcheck(), kSound);
  Session("\232\nB\n");
  EXPECT_EQ(Kvcheck(), kSound);
}

}  // namespace
}  // namespace kv::test
