// ZEIGEN and TITEL: layouts, paging, control characters, changed and
// deleted documents, the document fetch.
#include "search/display.h"

#include <gtest/gtest.h>

#include <string>

#include "common/error_flag.h"
#include "platform/interrupt.h"
#include "search/session.h"
#include "tests/search/display_fixture.h"

namespace kv::test {
namespace {

// Shown under a title whenever text follows it. The expected strings compare it character for
// character, so the width of 75 is part of what these tests fix.
const std::string kDashes(75, '-');
const std::string kEquals(75, '=');
// Ends with a blank because the answer is echoed on the same line: a test expects this string
// followed directly by "J" or "N".
const std::string kQuestion = "Genug gesehen? Antworten Sie dann mit J ";

// Each test gets its own database, so records, selection and queued input do not carry over from
// one test to the next. The configuration is a parameter so that a derived fixture can change it
// before the session is opened.
class DisplayTest : public ::testing::Test {
 protected:
  explicit DisplayTest(const Configuration& config = DefaultConfiguration()) : db_(config) {}

  // Two indexed documents 5 and 6, both selected.
  void TwoDocuments() {
    db_.AddIndexed(5, Lines({"Haus am See", "Zeile eins", "\tTab"}));
    db_.AddIndexed(6, Lines({"Zweites", "Text"}));
    db_.SetSelection({5, 6});
  }

  // Calls the command function directly, without the command loop. Output is cleared after the
  // command is set, so the result holds what this one run printed. Queued input is left alone, so
  // answers to paging questions must be added before the call. Codes other than kCodeTitles go to
  // CommandShow, which itself tells kCodeShow from kCodeShowNumber.
  std::string Show(uint8_t code, std::string_view argument = "") {
    db_.SetCommand(code, argument);
    db_.ClearOutput();
    if (code == kCodeTitles) {
      CommandTitles(db_.session());
    } else {
      CommandShow(db_.session());
    }
    return db_.Output();
  }

  SessionDatabase db_;
};

// The line of equals signs stands between two documents and does not follow the last one.
TEST_F(DisplayTest, ShowLayoutWithTitleRuleAndSeparator) {
  TwoDocuments();
  EXPECT_EQ(Show(kCodeShow), "\r\n     5  Haus am See\r\n" + kDashes +
                                 "\r\nZeile eins\r\n\tTab\r\n" + kEquals +
                                 "\r\n     6  Zweites\r\n" + kDashes + "\r\nText\r\n");
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(DisplayTest, TitlesWithAndWithoutCount) {
  TwoDocuments();
  const std::string titles = "\r\n     5  Haus am See\r\n     6  Zweites\r\n";
  EXPECT_EQ(Show(kCodeTitles), titles);
  EXPECT_EQ(Show(kCodeTitles, "0"), titles);
  // The count limits the text lines shown below a title: with 1, document 5 gives "Zeile eins" but
  // not its second text line "\tTab". A count of 0 acts like no count and gives bare titles.
  EXPECT_EQ(Show(kCodeTitles, "1"), "\r\n     5  Haus am See\r\n" + kDashes + "\r\nZeile eins\r\n" +
                                        kEquals + "\r\n     6  Zweites\r\n" + kDashes +
                                        "\r\nText\r\n");
  EXPECT_EQ(Show(kCodeTitles, "1X"), "Unbekannter Wert\r\n");
}

TEST_F(DisplayTest, ShowByNumber) {
  TwoDocuments();
  EXPECT_EQ(Show(kCodeShowNumber, "6"), "\r\n     6  Zweites\r\n" + kDashes + "\r\nText\r\n");
  struct Case {
    const char* argument;
    const char* output;
  };
  // The numbers 4 and 7 lie just outside the two documents. A malformed number prints its own
  // message and then the not-found message as well.
  for (const Case& c :
       {Case{"4", "\r\nDokument nicht gefunden\r\n"}, Case{"7", "\r\nDokument nicht gefunden\r\n"},
        Case{"12X", "\r\nUnbekannter Wert\r\nDokument nicht gefunden\r\n"}}) {
    EXPECT_EQ(Show(kCodeShowNumber, c.argument), c.output) << c.argument;
  }
}

TEST_F(DisplayTest, ChangedDocumentShowsNewTextExceptInPlainTitles) {
  TwoDocuments();
  // The new text has to be written first, because the pending entry needs the record number where
  // it starts.
  const uint16_t term = db_.AddTermText(5, Lines({"Neuer Titel", "Neu"}));
  db_.AddPending(5, term, 'C');
  EXPECT_EQ(Show(kCodeTitles), "\r\n     5  Haus am See\r\n     6  Zweites\r\n");
  EXPECT_EQ(Show(kCodeTitles, "1"), "\r\n     5  Neuer Titel\r\n" + kDashes + "\r\nNeu\r\n" +
                                        kEquals + "\r\n     6  Zweites\r\n" + kDashes +
                                        "\r\nText\r\n");
  EXPECT_EQ(Show(kCodeShowNumber, "5"), "\r\n     5  Neuer Titel\r\n" + kDashes + "\r\nNeu\r\n");
}

TEST_F(DisplayTest, DeletedDocumentIsStillShown) {
  TwoDocuments();
  // The entry carries no replacement text (term record 0), so the text still comes from the
  // document's own chain.
  db_.AddPending(6, 0, 'D');
  EXPECT_EQ(Show(kCodeShowNumber, "6"), "\r\n     6  Zweites\r\n" + kDashes + "\r\nText\r\n");
}

TEST_F(DisplayTest, ShowStartsAtTheResumePosition) {
  TwoDocuments();
  // The offset counts two for one document number: 2 skips document 5 and starts at 6, while 4 is
  // the end of this two-entry list.
  db_.session().record.resume_offset = 2;
  EXPECT_EQ(Show(kCodeShow), "\r\n     6  Zweites\r\n" + kDashes + "\r\nText\r\n");
  db_.session().record.resume_offset = 4;  // past the last document
  EXPECT_EQ(Show(kCodeShow), "\r\nDokument nicht gefunden\r\n");
}

TEST_F(DisplayTest, FullBlockWithoutEndMarkEndsAtTheChainEnd) {
  // 3 + 244 = 247 bytes fill one block and leave no room for an end mark, so the end of the chain
  // has to end the text. The unfinished last line still gets its line end on the screen.
  const std::string text = "T\r\n" + std::string(244, 'x');
  ASSERT_EQ(text.size(), 247u);
  db_.AddIndexed(5, text);
  db_.SetSelection({5});
  EXPECT_EQ(Show(kCodeShow),
            "\r\n     5  T\r\n" + kDashes + "\r\n" + std::string(244, 'x') + "\r\n");
}

TEST_F(DisplayTest, TextOverSeveralBlocks) {
  std::string body;
  // 6 bytes of title line, 10 lines of 9 bytes and 50 of 10 make 596 bytes, which need three
  // blocks of 247.
  for (int i = 0; i < 60; ++i) body += "Zeile " + std::to_string(i) + "\r\n";
  db_.AddIndexed(5, "Lang\r\n" + body);
  db_.SetSelection({5});
  db_.Input("N\nN\nN\n");
  const std::string out = Show(kCodeShow);
  EXPECT_NE(out.find("Zeile 59\r\n"), std::string::npos);
  // "Zeile 59" and its line end are 10 characters, so this checks that nothing is printed after
  // the last line.
  EXPECT_EQ(out.find("Zeile 59\r\n") + 10, out.size());
}

TEST_F(DisplayTest, PagingAsksBeforeThe23rdLineThenEvery24th) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i) lines.push_back("L" + std::to_string(100 + i));
  db_.AddIndexed(5, Lines(lines));
  db_.SetSelection({5});
  db_.Input("N\nN\n");
  std::string expected = "\r\n     5  L101\r\n" + kDashes + "\r\n";
  for (int i = 2; i <= 50; ++i) {
    // Line 1 is the title, line 2 the rule: L122 begins the 23rd line, and
    // after an answer the next question comes before the 24th line.
    if (i == 22 || i == 45) expected += kQuestion + "N\r\n\r\n";
    expected += "L" + std::to_string(100 + i) + "\r\n";
  }
  EXPECT_EQ(Show(kCodeShow), expected);

  db_.Input("J\n");
  const std::string out = Show(kCodeShow);
  // The 3 counts "J", CR and LF. Unlike "N", "J" is not followed by an empty line.
  EXPECT_EQ(out.substr(out.size() - kQuestion.size() - 3), kQuestion + "J\r\n");
}

TEST_F(DisplayTest, YesEndsTheWholeCommand) {
  TwoDocuments();
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) lines.push_back("Zeile");
  // Replaces document 5 with a longer text. At no more than 210 bytes it still fits one block, so
  // document 6 in the next record stays as it was.
  db_.AddIndexed(5, Lines(lines));
  db_.Input("J\n");
  const std::string out = Show(kCodeShow);
  EXPECT_EQ(out.find("Zweites"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 3), "J\r\n");
}

TEST_F(DisplayTest, CtrlCEndsTheWholeCommandAtTheQuestionOrAtTheNextLine) {
  TwoDocuments();
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) lines.push_back("Zeile");
  db_.AddIndexed(5, Lines(lines));
  db_.Input(std::string(1, StringConsole::kCtrlC) + "\n");
  std::string out = Show(kCodeShow);
  EXPECT_EQ(out.find("Zweites"), std::string::npos);
  // Unlike "J", Ctrl-C leaves no echo and no line end, so the output stops right after the
  // question.
  EXPECT_EQ(out.substr(out.size() - kQuestion.size()), kQuestion);
  // Ctrl-C while the listing is being written (SIGINT): it stops before
  // the next screen line.
  NoteInterrupt();
  EXPECT_EQ(Show(kCodeShow), "\r\n");
  // The interrupt note is not part of the fixture's database, so it is cleared here to keep it out
  // of later tests.
  ClearInterrupt();
}

TEST_F(DisplayTest, TabsCountToTheNextMultipleOfEightForTheWrap) {
  // Nine TABs reach column 72 and nine characters then pass column 80: each
  // such line takes two screen lines, so the question comes before text line 11.
  std::vector<std::string> lines = {"T"};
  for (int i = 0; i < 12; ++i) lines.push_back(std::string(9, '\t') + std::string(9, 'x'));
  db_.AddIndexed(5, Lines(lines));
  db_.SetSelection({5});
  db_.Input("J\n");
  std::string expected = "\r\n     5  T\r\n" + kDashes + "\r\n";
  // Title and rule take 2 screen lines and ten wrapped lines take 20, which makes 22; the eleventh
  // would begin the 23rd.
  for (int i = 0; i < 10; ++i) expected += std::string(9, '\t') + std::string(9, 'x') + "\r\n";
  EXPECT_EQ(Show(kCodeShow), expected + kQuestion + "J\r\n");
}

TEST_F(DisplayTest, LineFeedsAndControlCharactersAreNotShown) {
  // The literal is split because a hex escape takes in every hex digit that follows: "\x07B" would
  // be read as one character. The extra line feeds must not show up as empty lines.
  db_.AddIndexed(5, std::string("Titel\r\nA\x07"
                                "B\x1b"
                                "C\r\n\n\nD\r\n"));
  db_.SetSelection({5});
  EXPECT_EQ(Show(kCodeShow), "\r\n     5  Titel\r\n" + kDashes + "\r\nABC\r\nD\r\n");
}

TEST_F(DisplayTest, LoopingChainIsReportedNotFollowed) {
  ExpectCurrentDatabaseProblems({"l\204uft im Kreis"});
  // 7 + 487 = 494 bytes fill two blocks, in records 5 and 6. Linking 6 back to 5 then closes the
  // circle.
  db_.AddIndexed(5, "Titel\r\n" + std::string(487, 'y'));  // two full blocks
  db::Block second = db_.DocRecord(6);
  db::EncodeBlockHeader(second, db::TextBlockHeader(2, 5, 5));  // points back to the first
  db_.PutDocBlock(6, second);
  db_.SetSelection({5});
  db_.Input("\n");
  const std::string out = Show(kCodeShow);
  EXPECT_TRUE(ErrorFlag());
  EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:DOC.KV0"), std::string::npos);
}

// Damaged database files give the file error report, and the command ends.
TEST(DisplayDamage, DamagedRecordsAreReported) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and work on the
    // database passed in.
    void (*damage)(SessionDatabase&);
    const char* report;
  };
  const Case cases[] = {
      {"pending text beyond TERM.KV0", [](SessionDatabase& db) { db.AddPending(5, 999, 'C'); },
       "Schreib/Lesefehler auf Datei: A:TERM.KV0   1\r\n"},
      {"chain into an administration record",
       [](SessionDatabase& db) {
         // The block is read, given a new header and written back, so its text stays intact and
         // just the link leads astray.
         db::Block b = db.DocRecord(5);
         db::EncodeBlockHeader(b, db::TextBlockHeader(1, 3, 5));
         db.PutDocBlock(5, b);
       },
       "Schreib/Lesefehler auf Datei: A:DOC.KV0  16\r\n"},
      {"pending count beyond ACCESS.KV0",
       [](SessionDatabase& db) { db::SetPendingCount(db.session().disk.access_header(), 65535); },
       "Schreib/Lesefehler auf Datei: A:ACCESS.KV0   1\r\n"},
  };
  for (const Case& c : cases) {
    // A new database for each case keeps one kind of damage from hiding the next.
    SessionDatabase db;
    // A full block has no end mark, so the reader must go on to the linked record. A shorter text
    // could end before the damaged link is used.
    db.AddIndexed(5, std::string(247, 'x'));
    db.SetSelection({5});
    c.damage(db);
    SkipCurrentDatabaseCheck("damaged on purpose");
    db.SetCommand(kCodeShowNumber, "5");
    db.Input("\n");
    CommandShow(db.session());
    EXPECT_TRUE(ErrorFlag()) << c.what;
    EXPECT_NE(db.Output().find(c.report), std::string::npos) << c.what << "\n" << db.Output();
  }
}

Configuration WithSkipAndClass4(uint16_t skip) {
  Configuration c = DefaultConfiguration();
  // The skip count is stored low byte first: 4 becomes the bytes 4 and 0.
  c.image[kHeaderSkipAt] = static_cast<uint8_t>(skip & 0xFF);
  c.image[kHeaderSkipAt + 1] = static_cast<uint8_t>(skip >> 8);
  // The character table has two bytes per character, and the class is the first of them: '~' is
  // 126, so its entry starts at offset 252.
  c.image[kCharTableAt + 2 * '~'] = kClassSkipped;
  return c;
}

class HeaderSkipTest : public DisplayTest {
 protected:
  HeaderSkipTest() : DisplayTest(WithSkipAndClass4(4)) {}
};

TEST_F(HeaderSkipTest, HeaderBytesAndClass4AreNotShown) {
  // ESC, "~", CR and LF are exactly the 4 header bytes skipped. The "~" inside "Ti~tel" lies
  // behind them and is dropped because of its class instead.
  db_.AddIndexed(5, "\x1b~\r\nTi~tel\r\nText\r\n");
  db_.AddIndexed(6, "ab");  // shorter than the header: nothing is left to show
  db_.SetSelection({5, 6});
  // Document 6 has 2 bytes, fewer than the skip, so it gets its number with an empty title and no
  // rule of dashes.
  EXPECT_EQ(Show(kCodeShow),
            "\r\n     5  Titel\r\n" + kDashes + "\r\nText\r\n" + kEquals + "\r\n     6  \r\n");
}

}  // namespace
}  // namespace kv::test
