// Marks, the next-hit answer and KONTEXT, on the screen of whole sessions.
// A terminal's standout form is stood in for by "<" and ">".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/standout.h"
#include "tests/search/indexed_fixture.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

// A long document: line n says "Zeile n", the word HAFEN stands on line 60
// only; a short one with HAFEN in its title and body; one with neither.
std::string LongText() {
  std::string text = "Langer Text\r\n";
  for (int n = 1; n <= 80; ++n) {
    text += "Zeile " + std::to_string(n) + (n == 60 ? " am Hafen" : "") + "\r\n";
  }
  return text;
}

const std::vector<std::string> kTexts = {
    LongText(),
    "Hafen und Meer\r\nDas Schiff liegt im Hafen vor Anker, die Mannschaft ist an Land gegangen "
    "und "
    "wartet auf die fristlose K\201ndigung.\r\n",
    "Nichts davon\r\nNichts davon steht hier.\r\n",
};

class DisplayMarksTest : public ProgramDirTest {
 protected:
  DisplayMarksTest() { IndexTexts(kTexts, "der die das und am"); }
  void Terminal() { SetStandout(&form_); }
  void TearDown() override { SetStandout(nullptr); }
  Standout form_{"<", ">"};
};

// The lines of a screen (CR LF separated).
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = screen.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(screen.substr(from, at - from));
  }
  return lines;
}

// The screen from the first line after the last prompt for `command`.
std::string After(const std::string& screen, const std::string& command) {
  const size_t at = screen.rfind("eingeben: " + command + "\r\n");
  return at == std::string::npos ? std::string() : screen.substr(at);
}

TEST_F(DisplayMarksTest, ZeigenMarksTheWordsOfTheSteps) {
  Terminal();
  const std::string shown = After(SearchScreen("F hafen\nU schiff\nZ"), "Z");
  EXPECT_NE(shown.find("     6  <Hafen> und Meer\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Das <Schiff> liegt im <Hafen> vor Anker"), std::string::npos) << shown;
  // After ENTfernen only the words of the steps left are marked.
  const std::string back = After(SearchScreen("F hafen\nU schiff\nE\nZ 6"), "Z 6");
  EXPECT_NE(back.find("Das Schiff liegt im <Hafen> vor"), std::string::npos) << back;
  // A phrase marks its occurrences, not its words elsewhere.
  const std::string phrase = After(SearchScreen("F \"die mannschaft\"\nZ"), "Z");
  EXPECT_NE(phrase.find("Anker, <die Mannschaft> ist"), std::string::npos) << phrase;
  EXPECT_NE(phrase.find("wartet auf die fristlose"), std::string::npos) << phrase;
}

// A session taken up again after VERaendern looks the words of its steps up
// again from the arguments its lists keep.
TEST_F(DisplayMarksTest, MarksAfterTheReturnFromTheWordProcessor) {
  Terminal();
  SearchScreen("F hafen\nU \"das schiff\"\nO zeile\nV");
  const std::string shown = After(SearchScreen("Z"), "Z");
  EXPECT_NE(shown.find("     6  <Hafen> und Meer"), std::string::npos) << shown;
  EXPECT_NE(shown.find("<Das Schiff> liegt im <Hafen>"), std::string::npos) << shown;
}

TEST_F(DisplayMarksTest, WithoutStandoutNothingIsMarked) {
  const std::string shown = After(SearchScreen("F hafen\nZ\nT\nJ\nK"), "F hafen");
  EXPECT_EQ(shown.find('<'), std::string::npos);
  EXPECT_NE(shown.find("Zeile 60 am Hafen\r\n"), std::string::npos);  // T works all the same
}

TEST_F(DisplayMarksTest, NextHitLandsOnTheLaterPage) {
  Terminal();
  const std::string shown = After(SearchScreen("F hafen\nZ\nT\nT"), "Z");
  const std::vector<std::string> lines = Lines(shown);
  // The pages: the first (title, rule, lines 1 to 20), then the pages of 23
  // lines: 21 to 43 is passed over, 44 to 66 holds line 60.
  std::vector<size_t> questions;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("Genug gesehen? ")) questions.push_back(i);
  }
  ASSERT_EQ(questions.size(), 2u) << shown;
  EXPECT_EQ(lines[questions[0] - 1], "Zeile 20");
  EXPECT_EQ(lines[questions[0] + 2], "Zeile 44");
  EXPECT_EQ(lines[questions[0] + 2 + 16], "Zeile 60 am <Hafen>");
  // The next T: on past the end of document 5 to the page with the title
  // of document 6, which holds the word.
  EXPECT_EQ(lines[questions[1] + 2], "Zeile 67");
  EXPECT_NE(shown.find("     6  <Hafen> und Meer"), std::string::npos);
}

TEST_F(DisplayMarksTest, NoFurtherHitEndsTheDisplay) {
  Terminal();
  // Document 5 alone, its one hit on line 60.
  const std::string shown = After(SearchScreen("F hafen\nN schiff\nZ\nT\nT"), "Z");
  EXPECT_NE(shown.find("Zeile 60 am <Hafen>"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Genug gesehen? Antworten Sie dann mit J T\r\n\r\nKein weiterer Treffer\r\n"
                       "\r\nDatenplatte"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Zeile 67"), std::string::npos);
}

TEST_F(DisplayMarksTest, KontextShowsTheFirstHitInItsLine) {
  Terminal();
  const std::string listed = After(SearchScreen("F hafen\nO nichts\nK"), "K");
  const std::vector<std::string> lines = Lines(listed);
  ASSERT_GE(lines.size(), 8u) << listed;
  EXPECT_EQ(lines[2], "     5  Langer Text");
  // The first hit after the title, with the words before it.
  EXPECT_EQ(lines[3],
            "        Zeile 59 Zeile 60 am <Hafen> Zeile 61 Zeile 62 Zeile 63 Zeile 64 Zeile 65");
  EXPECT_EQ(lines[4], "     6  <Hafen> und Meer");
  EXPECT_EQ(lines[5], "        Das Schiff liegt im <Hafen> vor Anker, die Mannschaft ist an Land");
  EXPECT_EQ(lines[6], "     7  <Nichts> davon");
  EXPECT_EQ(lines[7], "        <Nichts> davon steht hier.");
  for (const std::string& line : lines) {
    std::string shown;
    for (char c : line) {
      if (c != '<' && c != '>') shown.push_back(c);
    }
    EXPECT_LE(shown.size(), 79u) << line;
  }
}

// At a terminal HILFE also names the phrases, KONTEXT and the next-hit
// answer, in the 22 lines of the screen.
TEST_F(DisplayMarksTest, HelpAtATerminalNamesTheAdditions) {
  const std::string help = After(SearchScreen("H", /*terminal=*/true), "H");
  const std::vector<std::string> lines = Lines(help.substr(help.find("\r\n") + 2));
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[0], "\x1b[H\x1b[2JDie folgende Befehle stehen zur Verf\201gung:");
  EXPECT_EQ(lines[2], "Befehl      Wert    Funktion");
  EXPECT_EQ(lines[3], "FINDEN      Wort    Sucht nach alle Dokumenten, die <Wort> enthalten");
  EXPECT_EQ(lines[7],
            "FINDEN  \"W1 W2\"/N   Wortfolge (mit /N: h\224chstens N W\224rter auseinander)");
  EXPECT_EQ(lines[9], "KONTEXT             Titel und erster Treffer der selektierten Dokumente");
  EXPECT_EQ(lines[11], "Genug gesehen? T    Weiter zur n\204chsten Seite mit einem Treffer");
  EXPECT_EQ(lines[21], "HILFE               Zeigt dieses Bild");
  EXPECT_EQ(lines[22],
            "HILFE       ~       Wortfamilien und Wortteile: Wort~ *Wort~ Wort~* *Wort~*");
  EXPECT_EQ(lines[23], "");
}

TEST_F(DisplayMarksTest, APhraseIsOneStepOfTheHistory) {
  const std::string history = After(SearchScreen("F hafen\nU \"fristlose k\201ndigung\"\nG"), "G");
  EXPECT_NE(history.find("     1  Finde     HAFEN                   2\r\n"
                         "     0  Und       \"FRISTLOSE K\232NDIGUNG    1\r\n"),
            std::string::npos)
      << history;
}

}  // namespace
}  // namespace kv::test
