// ABSPeichern: file names, extend / replace / decline, separator, titles,
// leading text and the record fill of the save files.
#include "search/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "platform/fault.h"
#include "platform/interrupt.h"
#include "search/session.h"
#include "tests/search/display_fixture.h"

namespace kv::test {
namespace {

// The three texts cover the shapes the title tests need: title with one line, title alone, title
// with another line. As kSecond has no text behind its title, skipping titles leaves nothing of
// it.
const std::string kFirst = Lines({"Erstes", "Text eins"});
const std::string kSecond = Lines({"Zweites"});
const std::string kThird = Lines({"Drittes", "drei"});

// Rounds the size up to the next multiple of 128 and pads with 0x1A: 5 characters become 128
// bytes, 129 become 256. A text that already ends on a multiple, or an empty one, comes back
// unchanged.
std::string Filled(std::string text) {
  text.resize((text.size() + 127) / 128 * 128, '\x1a');
  return text;
}

class SaveTest : public ::testing::Test {
 protected:
  // The configuration is a parameter because db_ takes it at construction; a derived fixture has
  // to pass its changed one here and can't alter it afterwards.
  explicit SaveTest(const Configuration& config = DefaultConfiguration()) : db_(config) {
    db_.AddIndexed(5, kFirst);
    db_.AddIndexed(6, kSecond);
    db_.AddIndexed(7, kThird);
    // Saves with kCodeSave and no argument write these documents in this order; kCodeSaveNumber
    // takes its document from the argument instead.
    db_.SetSelection({5, 6, 7});
  }

  // Runs ABSPeichern with the replies, one per line.
  void Save(uint8_t code, std::string_view argument, const std::vector<std::string>& replies) {
    std::string input;
    for (const std::string& r : replies) input += r + "\n";
    // The replies must be queued before CommandSave, which reads them while it runs. Clearing the
    // output last leaves Output() with the text of this one save, even when a test saves several
    // times.
    db_.Input(input);
    db_.SetCommand(code, argument);
    db_.ClearOutput();
    CommandSave(db_.session());
  }

  std::string File(std::string_view name) { return db_.DriveFile(name); }
  bool Exists(std::string_view name) {
    return FileExistsOnHost(db_.dir().Path("A/" + std::string(name)));
  }

  SessionDatabase db_;
};

TEST_F(SaveTest, DialogOfANewFile) {
  // After the file number come four questions in a fixed order: separator, skip titles, titles
  // only, leading text. The reply lists of the other tests follow this order, so a new question
  // would shift every later reply.
  Save(kCodeSaveNumber, "5", {"7", "N", "N", "N", "N"});
  const std::string answer = "Antworten Sie dann mit J N\r\n";
  EXPECT_EQ(db_.Output(),
            "\r\nNummer der gew\201nschten Speicherdatei (0-9999) eingeben: 7\r\n"
            "\r\nSollen die Dokumente durch %%%%% getrennt werden?\r\n" +
                answer + "\r\nSollen die Dokumententitel \201bersprungen werden?\r\n" + answer +
                "\r\nSollen nur die Dokumententitel gespeichert werden?\r\n" + answer +
                "\r\n\r\nWollen Sie einen Text eingeben, der vor den anderen in der\r\n"
                "Speicherdatei als weiteres Dokument angelegt wird?\r\n" +
                answer);
  EXPECT_EQ(File("SAVE0007.KV0"), Filled(kFirst));
  EXPECT_FALSE(ErrorFlag());
}

TEST_F(SaveTest, FileNames) {
  struct Case {
    const char* reply;
    const char* file;
    bool wrong;
  };
  // The value counts, not the number of digits: 00012 gives 12, and an empty reply gives 0. 12345
  // lies above 9999 and 1A isn't a number, so both are refused.
  const Case cases[] = {
      {"7", "SAVE0007.KV0", false},    {"00012", "SAVE0012.KV0", false},
      {"", "SAVE0000.KV0", false},     {"9999", "SAVE9999.KV0", false},
      {"12345", "SAVE0003.KV0", true}, {"1A", "SAVE0003.KV0", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> replies = {c.reply};
    // A refused number is asked for again, and the additional reply 3 answers that second
    // question.
    if (c.wrong) replies.push_back("3");
    for (int i = 0; i < 4; ++i) replies.push_back("N");
    Save(kCodeSaveNumber, "6", replies);
    EXPECT_EQ(db_.Output().find("Falsche Nummer\r\n") != std::string::npos, c.wrong) << c.reply;
    EXPECT_EQ(File(c.file), Filled(kSecond)) << c.reply;
    // Two cases end up in SAVE0003.KV0. If the file stayed, the next one would be asked whether to
    // extend it and the N replies would answer the wrong questions.
    ASSERT_EQ(std::remove(db_.dir().Path(std::string("A/") + c.file).c_str()), 0);
  }
}

TEST_F(SaveTest, SelectionWithSeparatorAndLeadingText) {
  // The leading text is stored in capitals with the double space reduced to one. Two dots are
  // still a text line, while four begin with three dots and end the input, so the last reply never
  // reaches the file.
  Save(kCodeSave, "", {"1", "J", "N", "N", "J", "erste  zeile", "..", "....", "ignoriert"});
  EXPECT_NE(db_.Output().find("Gew\201nschten Text eingeben. Verwenden Sie beliebig viele "
                              "Zeilen.\r\nEine Zeile, die mit drei Punkten beginnt, wird als "
                              "Ende betrachtet\r\n"),
            std::string::npos);
  // The leading text counts as the first document and gets no separator before it; each of the
  // three selected documents then does.
  EXPECT_EQ(File("SAVE0001.KV0"),
            Filled("ERSTE ZEILE\r\n..\r\n%%%%%" + kFirst + "%%%%%" + kSecond + "%%%%%" + kThird));
}

TEST_F(SaveTest, TitlesOnlyAndSkippedTitles) {
  Save(kCodeSave, "", {"1", "N", "N", "J", "N"});
  EXPECT_EQ(File("SAVE0001.KV0"), Filled("Erstes\r\nZweites\r\nDrittes\r\n"));
  // Skipping titles does not ask for titles only.
  Save(kCodeSave, "", {"2", "N", "J", "N"});
  EXPECT_EQ(db_.Output().find("Sollen nur"), std::string::npos);
  EXPECT_EQ(File("SAVE0002.KV0"), Filled("Text eins\r\ndrei\r\n"));
}

TEST_F(SaveTest, TitleSkipGoesOnToTheFirstLineFeedOfTheText) {
  db_.AddIndexed(8, std::string(250, 'x') + "\nRest\r\n");  // no LF in the first block
  // The title here ends in a bare line feed, so the skip has to look for that character and not
  // for CR LF, and must carry on into the document's next block to find it.
  Save(kCodeSaveNumber, "8", {"1", "N", "J", "N"});
  EXPECT_EQ(File("SAVE0001.KV0"), Filled("Rest\r\n"));
}

// At a terminal a line after the save says how many documents went into
// which file and where the host keeps it; in a pipe there is no such line.
TEST_F(SaveTest, TheLineAfterASave) {
  db_.SetTerminal(true);
  struct Case {
    uint8_t code;
    std::string argument;
    std::vector<std::string> replies;
    std::string line;  // "" for none
  } cases[] = {
      {kCodeSave,
       "",
       {"12", "N", "N", "N", "N"},
       "3 Dokumente in A:SAVE0012.KV0 gespeichert (A/SAVE0012.KV0)\r\n"},
      {kCodeSaveNumber,
       "6",
       {"12", "J", "N", "N", "N", "N"},
       "1 Dokument in A:SAVE0012.KV0 angef\201gt (A/SAVE0012.KV0)\r\n"},
      {kCodeSave,
       "",
       {"12", "N", "J", "N", "N", "N", "N"},
       "3 Dokumente in A:SAVE0012.KV0 gespeichert (A/SAVE0012.KV0)\r\n"},  // replaced
      {kCodeSave,
       "",
       {"12", "N", "N", "4", "N", "N", "N", "N"},
       "3 Dokumente in A:SAVE0004.KV0 gespeichert (A/SAVE0004.KV0)\r\n"},  // another number
  };
  for (const Case& c : cases) {
    Save(c.code, c.argument, c.replies);
    // Starting the expected tail at the last question's answer proves that nothing else is printed
    // between that answer and the line, and that the line comes last.
    EXPECT_TRUE(db_.Output().ends_with("?\r\nAntworten Sie dann mit J N\r\n" + c.line))
        << db_.Output();
  }
  db_.SetTerminal(false);
  Save(kCodeSave, "", {"13", "N", "N", "N", "N"});
  EXPECT_TRUE(db_.Output().ends_with("Antworten Sie dann mit J N\r\n")) << db_.Output();
  EXPECT_EQ(db_.Output().find("SAVE0013.KV0 gespeichert"), std::string::npos);
}

TEST_F(SaveTest, ExtendAnExistingFile) {
  struct Case {
    std::string old_content;
    std::string kept;  // the old text as it stays, with the line end added
  };
  // The old text ends at its first 0x1A, or at the end of the file if there is none, and gets a
  // line end if it lacks one. "Alt" in a filled record therefore becomes "Alt\r\n%%%%%Zweites" and
  // so on. The 128-byte case has no fill at all, so the new text starts in a second record.
  const Case cases[] = {
      {Filled("Alt\r\n"), "Alt\r\n"},
      {Filled("Alt"), "Alt\r\n"},                                        // no line end yet
      {std::string(126, 'a') + "\r\n", std::string(126, 'a') + "\r\n"},  // a full record
      {Filled("\x1a"), "\r\n"},                                          // starts with 0x1A
  };
  for (const Case& c : cases) {
    db_.WriteDriveFile("SAVE0002.KV0", c.old_content);
    Save(kCodeSaveNumber, "6", {"2", "J", "J", "N", "N", "N"});
    EXPECT_NE(db_.Output().find("A:SAVE0002.KV0 existiert. Soll sie erweitert werden?\r\n"),
              std::string::npos);
    // Extending: even the first document gets the separator.
    EXPECT_EQ(File("SAVE0002.KV0"), Filled(c.kept + "%%%%%" + kSecond)) << c.kept;
  }
}

TEST_F(SaveTest, ExtendingAnEmptyFileWorksAsANewFile) {
  db_.WriteDriveFile("SAVE0009.KV0", "");
  // The offer to extend still comes, since the file exists, but with no bytes in it there is no
  // old text to part from: neither a line end nor the requested separator is put before the
  // document. A file holding just 0x1A, as in the test above, gets both.
  Save(kCodeSaveNumber, "6", {"9", "J", "J", "N", "N", "N"});
  EXPECT_EQ(File("SAVE0009.KV0"), Filled(kSecond));
}

TEST_F(SaveTest, ReplaceOrChooseAnotherNumber) {
  db_.WriteDriveFile("SAVE0002.KV0", Filled("Alt\r\n"));
  // The N declines extending, the J accepts deletion, and the four remaining replies answer the
  // usual questions.
  Save(kCodeSaveNumber, "6", {"2", "N", "J", "N", "N", "N", "N"});
  EXPECT_NE(db_.Output().find("A:SAVE0002.KV0 enth\204lt alte Daten. Soll sie gel\224scht werden?"),
            std::string::npos);
  EXPECT_EQ(File("SAVE0002.KV0"), Filled(kSecond));

  // Relies on SAVE0002.KV0 left by the first save. Declining both offers asks for a number again,
  // and the old file must come through unchanged.
  Save(kCodeSaveNumber, "5", {"2", "N", "N", "4", "N", "N", "N", "N"});
  EXPECT_NE(db_.Output().find("\r\nAndere Nummer w\204hlen\r\n"), std::string::npos);
  EXPECT_EQ(File("SAVE0002.KV0"), Filled(kSecond));
  EXPECT_EQ(File("SAVE0004.KV0"), Filled(kFirst));
}

TEST_F(SaveTest, ContentOnARecordBoundaryGetsNoEndMark) {
  // 7 bytes of title line, 247 letters and 2 bytes of line end make 256, exactly two records of
  // 128. No 0x1A may follow, as it would need a third record; the end of the file marks the end of
  // the text.
  const std::string text = "Titel\r\n" + std::string(247, 'b') + "\r\n";
  ASSERT_EQ(text.size(), 256u);
  db_.AddIndexed(8, text);
  Save(kCodeSaveNumber, "8", {"1", "N", "N", "N", "N"});
  EXPECT_EQ(File("SAVE0001.KV0"), text);
}

TEST_F(SaveTest, DocumentNotFound) {
  // The missing document is noticed before the first question. Had the dialog started, the absent
  // reply would have counted as number 0, hence the check for SAVE0000.KV0.
  Save(kCodeSaveNumber, "4", {});
  EXPECT_EQ(db_.Output(), "Dokument nicht gefunden\r\n");
  EXPECT_FALSE(Exists("SAVE0000.KV0"));
}

TEST_F(SaveTest, EndOfInputLeavesTheDialog) {
  db_.WriteDriveFile("SAVE0000.KV0", Filled("Alt\r\n"));
  // This must return by itself: a dialog that kept asking for another number would get the same
  // empty reply and the same existing file each time.
  Save(kCodeSave, "", {});  // every reply empty: SAVE0000 exists, both offers declined
  EXPECT_NE(db_.Output().find("Andere Nummer w\204hlen"), std::string::npos);
  EXPECT_EQ(File("SAVE0000.KV0"), Filled("Alt\r\n"));
}

// Ctrl-C at any of the dialog's questions ends the dialog at that question:
// no further question is asked and no document is saved.
TEST_F(SaveTest, CtrlCAtAQuestionEndsTheDialogThere) {
  const std::string ctrl_c(1, StringConsole::kCtrlC);
  const struct {
    std::string number;
    std::vector<std::string> replies;
    std::string last_question;
  } cases[] = {
      {"1", {ctrl_c}, "getrennt werden?"},
      {"2", {"N", ctrl_c}, "\201bersprungen werden?"},
      {"3", {"N", "N", ctrl_c}, "gespeichert werden?"},
      {"4", {"N", "N", "N", ctrl_c}, "als weiteres Dokument angelegt wird?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_question);
    std::vector<std::string> replies = {c.number};
    replies.insert(replies.end(), c.replies.begin(), c.replies.end());
    Save(kCodeSave, "", replies);
    const std::string out = db_.Output();
    // The tail stops before the echo of a reply, so the interrupted question is the last thing
    // printed.
    const std::string tail = c.last_question + "\r\nAntworten Sie dann mit J ";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The file the dialog had created holds nothing and is gone again.
    EXPECT_FALSE(FileExistsOnHost(db_.dir().Path("A/SAVE000" + c.number + ".KV0")));
    EXPECT_FALSE(ErrorFlag());
    // The interrupt state outlives the save and would carry over into the next case.
    ClearInterrupt();
  }
}

// A save file name that is a link to a file outside: the link is no file,
// so the save cannot write through it; the file outside stays as it was.
TEST_F(SaveTest, ASaveFileLinkIsNotWrittenThrough) {
  const std::string outside = db_.dir().Path("outside.txt");
  WriteFileBytes(outside, "fremd");
  ASSERT_EQ(::symlink(outside.c_str(), db_.dir().Path("A/SAVE0007.KV0").c_str()), 0);
  Save(kCodeSaveNumber, "5", {"7", "J", "N", "N", "N", "N", ""});
  EXPECT_EQ(ReadFileBytes(outside), "fremd");
  struct stat st;
  // lstat looks at the link itself. stat would follow it to outside.txt and could not tell whether
  // the link had been replaced by a regular file.
  ASSERT_EQ(::lstat(db_.dir().Path("A/SAVE0007.KV0").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SaveTest, FailingCreateIsReported) {
  // Armed after the fixture has set up its database, so that the create that fails is the one for
  // the save file, as the name in the message confirms.
  ArmFault(FileStep::kCreate, 1, kFailed);
  Save(kCodeSaveNumber, "5", {"3", ""});
  EXPECT_TRUE(ErrorFlag());
  EXPECT_NE(db_.Output().find("Fehler beim \231ffnen der Datei: A:SAVE0003.KV0 255\r\n"),
            std::string::npos);
}

// Changes three settings: the line end of save files, which becomes a CR alone, the separator
// written to the file, and the label that names it in the question. Separator and label differ
// here so that a mix-up of the two shows.
Configuration CrOnly() {
  Configuration c = DefaultConfiguration();
  c.image[kSaveLineEndAt] = 3;
  c.SetString(kSeparatorAt, 6, "==");
  c.SetString(kSeparatorLabelAt, 6, "Strich");
  return c;
}

class CrOnlySaveTest : public SaveTest {
 protected:
  CrOnlySaveTest() : SaveTest(CrOnly()) {}
};

TEST_F(CrOnlySaveTest, LineEndsAndSeparatorFromTheConfiguration) {
  // Titles only and a leading text together: the typed line, too, ends in the configured CR, and
  // the separator stands directly before each title.
  Save(kCodeSave, "", {"1", "J", "N", "J", "J", "vorweg", "..."});
  EXPECT_NE(db_.Output().find("Sollen die Dokumente durch Strich getrennt werden?"),
            std::string::npos);
  EXPECT_EQ(File("SAVE0001.KV0"), Filled("VORWEG\r==Erstes\r==Zweites\r==Drittes\r"));
}

}  // namespace
}  // namespace kv::test
