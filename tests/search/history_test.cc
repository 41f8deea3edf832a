// GESCHichte and ENTfernen.
#include <gtest/gtest.h>

#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

const std::string kHead =
    "\x1b[H\x1b[2J   Nr   Kommando  Suchkriterium       Anzahl der Dokumente\r\n\r\n";

class HistoryTest : public SearchSessionTest {
 protected:
  // RemoveCases also calls this by hand after Fresh(), to bring the index back for each case.
  void SetUp() override {
    // The expected counts follow from these lists: HAUS finds 5 and 300, UND BOOT keeps only 300,
    // and NICHT AUTO takes out 6, which is not there, so the count stays 1.
    Index({Docs("AUTO", {6}), Docs("BOOT", {300, 400}), Docs("HAUS", {5, 300}),
           Docs("STRASSENBAHNHALTESTE", {5})});
  }
};

TEST_F(HistoryTest, LinesOfTheSteps) {
  Run("F HAUS*\n");
  EXPECT_EQ(Run("GESCH\n"),
            PromptFor("GESCH") + kHead + "     0  Finde     HAUS*                   2\r\n");
  Run("U BOOT\nN AUTO\n");
  // The argument XYZ changes nothing in the listing. Nr counts back from the current step, which
  // is 0, and is the number ENT takes.
  EXPECT_EQ(Run("G XYZ\n"), PromptFor("G XYZ") + kHead +
                                "     2  Finde     HAUS*                   2\r\n"
                                "     1  Und       BOOT                    1\r\n"
                                "     0  Nicht     AUTO                    1\r\n");
  // A new FINDEN starts the history afresh. The hyphen is dropped and the 23 letters are cut to
  // 20, which is the key in the index.
  Run("F STRASSEN-BAHNHALTESTELLE\n");
  EXPECT_EQ(Run("G\n"), PromptFor("G") + kHead + "     0  Finde     STRASSENBAHNHALTESTE    1\r\n");
}

TEST_F(HistoryTest, StepBackAndOverwriteTheForgottenLists) {
  Run("F HAUS\nU BOOT\nN AUTO\n");
  EXPECT_EQ(Run("ENT 2\nGESCH\n"), PromptFor("ENT 2") + PromptFor("GESCH") + kHead +
                                       "     0  Finde     HAUS                    2\r\n");
  // The three steps put their lists at records 1, 2 and 3, so two steps back from 3 give 1.
  EXPECT_EQ(s_.record.current.first, 1);
  EXPECT_EQ(s_.record.last_code, kCodeFind);
  Run("O AUTO\n");
  EXPECT_EQ(s_.record.current.first, 2);  // over the list of the forgotten UND
  EXPECT_EQ(Run("G\n"), PromptFor("G") + kHead +
                            "     1  Finde     HAUS                    2\r\n"
                            "     0  Oder      AUTO                    3\r\n");
}

// stored_after counts the lists before the current one: three steps leave 2, which is also the
// largest number ENT accepts.
TEST_F(HistoryTest, RemoveCases) {
  const std::string kMax2 = "Maximalzahl der Schritte ist 2\r\n";
  const struct {
    const char* command;
    const char* reply;
    int stored_after;
    uint16_t current_after;
  } cases[] = {
      {"ENT", "", 1, 2},
      {"ENT 1", "", 1, 2},
      {"ENT 2", "", 0, 1},
      {"ENT -2", "", 0, 1},  // the reader drops the hyphen
      {"ENT 0", "", 2, 3},
      {"ENT 00", "", 2, 3},
      {"ENT 3", "Maximalzahl der Schritte ist 2\r\n", 2, 3},
      {"ENT 24", "Maximalzahl der Schritte ist 2\r\n", 2, 3},
      {"ENT 99999999999999999999", "Maximalzahl der Schritte ist 2\r\n", 2, 3},
      {"ENT X", "Unbekannter Wert\r\n", 2, 3},
      {"ENT 1X", "Unbekannter Wert\r\n", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Fresh();
    SetUp();
    Run("F HAUS\nU BOOT\nN AUTO\n");
    s_.record.last_code = kCodeOr;  // ENT sets it from the current list
    EXPECT_EQ(Run(std::string(c.command) + "\n"), PromptFor(c.command) + c.reply);
    EXPECT_EQ(s_.record.history_count, c.stored_after);
    EXPECT_EQ(s_.record.current.first, c.current_after);
    const uint8_t step[] = {kCodeFind, kCodeAnd, kCodeNot};
    // The planted kCodeOr survives only an unreadable number. ENT 0 and a number above the maximum
    // remove nothing, yet still set the code of list 3, kCodeNot.
    EXPECT_EQ(s_.record.last_code,
              std::string(c.reply) == "Unbekannter Wert\r\n" ? kCodeOr : step[c.current_after - 1]);
  }
  Fresh();
  SetUp();
  // ENT without a number means one step, already too many when only the first list exists.
  EXPECT_EQ(Run("F HAUS\nENT\n"),
            PromptFor("F HAUS") +
                "   HAUS (2)\r\n2 Dokument(e) erf\201llt(en) alle Bedingungen\r\n" +
                PromptFor("ENT") + "Maximalzahl der Schritte ist 0\r\n");
}

}  // namespace
}  // namespace kv::test
