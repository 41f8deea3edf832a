// Start-up, help screen, prompt, keyword table, argument and number rules,
// the yes/no question and the end of the search program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "common/bytes.h"
#include "common/command.h"
#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "search/search_program.h"
#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

// Drives the search program as a whole and in parts, and compares console output, KV1.BAT and
// database files with exact expected bytes. The SessionTest cases lay out a small database, feed
// RunSearch scripted input and rebuild the expected output from the constants below, with
// PromptFor for each command line. Tests that span two runs leave BOOL.KV0 on disk and call
// ResetRunState before the second. The table tests at the end call the parsing functions directly,
// without a database. The constants are initialised in order of definition, so kClear has to come
// before the texts built on it.
const std::string kClear = "\x1b[H\x1b[2J";
const std::string kBanner = kClear +
                            "Belmora                 Informationssuche\r\n"
                            "-----------------------------------------\r\n\r\n";
// Umlauts are single bytes of the DOS code page, written as octal escapes. Octal stops after three
// digits, while a hex escape would swallow the following c in "zur\201ck". The text carries its
// own screen clearing, so the expected output of HILFE is kHelp alone.
const std::string kHelp =
    kClear +
    "Die folgende Befehle stehen zur Verf\201gung:\r\n"
    "\r\n"
    "Befehl      Wert    Funktion\r\n"
    "\r\n"
    "\r\n"
    "FINDEN      Wort    Sucht nach alle Dokumenten, die <Wort> enthalten\r\n"
    "ODER        Wort    Schon selektierte Dokumente + andere, die <Wort> enthalten\r\n"
    "UND         Wort    Schon selektierte Dokumente, die auch <Wort> enthalten\r\n"
    "NICHT       Wort    Schon selektierte Dokumente, die <Wort> nicht enthalten\r\n"
    "TITEL     (Zeilen)  Titel (und Text) der selektierten Dokumenten zeigen\r\n"
    "ZEIGEN      (Nr)    Darstellen von sel. (spez.) Dokumenten\r\n"
    "VER\204ndern   (Nr)    \216ndern von sel. (spez.) Dokumenten\r\n"
    "L\231SCHEN     (Nr)    L\224schen von sel. (spez.) Dokumenten\r\n"
    "ABSPeichern (Nr)    Speichern von sel. (spez.) Dokumenten\r\n"
    "GESCHichte          Zeigt die Suchbefehle und Ergebnisse\r\n"
    "ENTfernen   (n)     Geht um (n) Suchstufen zur\201ck (RET=1)\r\n"
    "INDEX      (Wort)   Zeigt die Schl\201sselw\224rter ab <Wort>\r\n"
    "SYNonyme    EIN     Synonym-Suche aktivieren\r\n"
    "SYNonyme    AUS     Synonym-Suche ausschalten\r\n"
    "BEENDEN             R\201ckkehr in den Hauptverteiler\r\n"
    "HILFE               Zeigt dieses Bild\r\n"
    "\r\n";
// Has no line end of its own: the "\r\n" the tests append comes with the reply, so each pause uses
// up one line of the scripted input.
const std::string kPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN";
// KV1.BAT after an end without the word processor. When a text is handed out, the first line names
// the editor instead; KV0 follows in both cases.
const std::string kToMenu = "KVMENY\r\nKV0\r\n";

class SessionTest : public ProgramDirTest {
 protected:
  // Document 5 lies below the default indexed_max of 1000, so the index covers it. The marker has
  // to be set before Write, which puts doc_header on disk as it then stands. Without with_index
  // there is no INV.KV0 at all, which is different from an empty or unfinished one.
  void Prepare(uint16_t indexed_max = 1000, uint8_t phases = 0, bool with_index = true) {
    TestDatabase db(indexed_max);
    db::SetProgressMarker(db.doc_header, phases);
    db.AddDocument(5, "HAUS\r\nText\r\n");
    db.Write(dir_);
    if (with_index) WriteIndex(dir_, BuildIndex({Docs("HAUS", {5})}));
  }
  std::string File(std::string_view name) { return ReadFileBytes(DriveA(dir_, name)); }
  std::string Batch() { return ReadFileBytes(dir_.Path("KV1.BAT")); }
  // BOOL.KV0 is gone after an ordinary end and stays when the program leaves for the word
  // processor, so its presence tells the two exits apart.
  bool SessionFileExists() { return FileExistsOnHost(DriveA(dir_, "BOOL.KV0")); }
};

TEST_F(SessionTest, StartsWithBannerAndHelpAndEndsBackToTheMenu) {
  Prepare();
  // Taken before the run, because the program writes the headers back at its end; comparing whole
  // files also catches a change outside the headers.
  const std::string access = File("ACCESS.KV0"), doc = File("DOC.KV0");
  EXPECT_EQ(RunSearch("BEENDEN\n"), kBanner + kHelp + PromptFor("BEENDEN"));
  EXPECT_EQ(Batch(), kToMenu);
  EXPECT_FALSE(SessionFileExists());
  EXPECT_EQ(File("ACCESS.KV0"), access);  // headers written back unchanged
  EXPECT_EQ(File("DOC.KV0"), doc);
}

TEST_F(SessionTest, CommandLineIsReadInCapitalsAndRepliesOneLine) {
  Prepare();
  // The prompt echoes "f haus" as typed while the result line shows HAUS, so capitals are applied
  // after the echo. The empty line costs only a line end, and an unknown word does not end the
  // session.
  const std::string out = RunSearch("f haus\n\nVERAENDERN\nHILFE\nB\n");
  EXPECT_EQ(out, kBanner + kHelp + PromptFor("f haus") +
                     "   HAUS (1)\r\n1 Dokument(e) erf\201llt(en) alle Bedingungen\r\n" +
                     PromptFor("") + "\r\n" + PromptFor("VERAENDERN") + "Unbekannter Befehl\r\n" +
                     PromptFor("HILFE") + kHelp + PromptFor("B"));
}

TEST_F(SessionTest, WithoutConfigurationOnlyTheBatchFileIsWritten) {
  Prepare();
  // Without KVSYS.COM the error line is the whole output: no banner, no pause, and BEENDEN is
  // never prompted for. KV1.BAT must still be written, so that the menu comes back.
  ASSERT_EQ(::unlink(dir_.Path("KVSYS.COM").c_str()), 0);
  const std::string out = RunSearch("BEENDEN\n");
  EXPECT_EQ(out, "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n");
  EXPECT_EQ(Batch(), kToMenu);
}

TEST_F(SessionTest, UnindexedDatabaseAllowsOnlyHelpAndEnd) {
  Prepare(/*indexed_max=*/0, 0, /*with_index=*/false);
  // Expected once after the help screen and again after each refused command, but not after
  // BEENDEN, hence three times for this input.
  const std::string only = "Die einzigen m\224glichen Kommandos sind HILFE und BEENDEN\r\n\r\n";
  const std::string out = RunSearch("F HAUS\nI\nBEENDEN\n");
  EXPECT_EQ(out, kBanner + kHelp + only + PromptFor("F HAUS") +
                     "Der Suchindex muss zuerst \201berarbeitet werden \r\n" + only +
                     PromptFor("I") + "Der Suchindex muss zuerst \201berarbeitet werden \r\n" +
                     only + PromptFor("BEENDEN"));
  EXPECT_EQ(Batch(), kToMenu);
}

TEST_F(SessionTest, InterruptedUpdateEndsAfterTheErrorPause) {
  // The marker set on the next line is a deliberate inconsistency, so the matching finding of the
  // database check is announced first.
  ExpectCurrentDatabaseProblems({"Fortschrittsmarke 2: "});
  Prepare(1000, /*phases=*/2);
  const std::string doc = File("DOC.KV0");
  // The empty line answers the error pause. BEENDEN is left over on purpose: no prompt for it in
  // the output proves that the program ended by itself.
  const std::string out = RunSearch("\nBEENDEN\n");
  EXPECT_EQ(out, kBanner + kHelp +
                     "\r\nDie vorherige \232berarbeitung wurde abnormal beendet.\r\n"
                     "Eventuelle Fehler korrigieren und nochmal \232berarbeiten\r\n" +
                     kPause + "\r\n");
  EXPECT_EQ(Batch(), kToMenu);
  EXPECT_FALSE(SessionFileExists());
  EXPECT_EQ(File("DOC.KV0"), doc);
}

TEST_F(SessionTest, MissingIndexIsReportedAndEndsWithoutDamage) {
  Prepare(1000, 0, /*with_index=*/false);
  const std::string access = File("ACCESS.KV0"), doc = File("DOC.KV0");
  // Two empty lines for the two pauses this path goes through; F HAUS must stay unread.
  const std::string out = RunSearch("\n\nF HAUS\n");
  EXPECT_EQ(out, kBanner + kHelp + "Fehler beim \231ffnen der Datei: A:INV.KV0 255\r\n" + kPause +
                     "\r\n" + kPause + "\r\n");
  EXPECT_EQ(Batch(), kToMenu);
  EXPECT_FALSE(SessionFileExists());
  EXPECT_EQ(File("ACCESS.KV0"), access);
  EXPECT_EQ(File("DOC.KV0"), doc);
  // The failed open must not leave a new, empty INV.KV0 behind.
  EXPECT_FALSE(FileExistsOnHost(DriveA(dir_, "INV.KV0")));
}

// A text back from the word processor is taken over although the index has
// gone meanwhile; then the missing index is reported and the program ends.
TEST_F(SessionTest, MissingIndexOnTheReturnFromTheWordProcessorStillTakesTheTextBack) {
  Prepare();
  // First run: F HAUS selects document 5 and V hands it out as WORK0.TXT, which leaves BOOL.KV0
  // and the station row in ACCESS.KV0 for the second run.
  RunSearch("F HAUS\nV\n");
  ASSERT_EQ(Batch(), "EDITOR A:WORK0.TXT\r\nKV0\r\n");
  const std::string changed = "Neues Haus\r\n";
  // 0x1A is the DOS end-of-text mark. It belongs to the work file only: the block expected below
  // holds the text without it.
  WriteFileBytes(DriveA(dir_, "WORK0.TXT"), changed + "\x1a");
  ASSERT_EQ(::unlink(DriveA(dir_, "INV.KV0").c_str()), 0);
  // Snapshots of the state between the runs, with document 5 still handed out; the expected files
  // are derived from these and not from the freshly prepared database.
  const std::string access = File("ACCESS.KV0"), doc = File("DOC.KV0"), term = File("TERM.KV0"),
                    dummy1 = File("DUMMY1.KV0");
  ASSERT_EQ(access.size(), 512u);
  // Five records, 0 to 4, so the returned text has to go to record 5. The ACCESS size above means
  // a header without any pending record.
  ASSERT_EQ(term.size(), 5 * 256u);

  ResetRunState();
  // kHelp is missing from the expected output: on this path the index error comes right after the
  // banner.
  const std::string out = RunSearch("\n\nF HAUS\n");
  EXPECT_EQ(out, kBanner + "Fehler beim \231ffnen der Datei: A:INV.KV0 255\r\n" + kPause + "\r\n" +
                     kPause + "\r\n");
  EXPECT_EQ(Batch(), kToMenu);
  EXPECT_FALSE(SessionFileExists());
  EXPECT_FALSE(FileExistsOnHost(DriveA(dir_, "INV.KV0")));
  EXPECT_EQ(File("WORK0.TXT"), changed + "\x1a");

  // The new text in TERM.KV0 record 5 and its copy in DUMMY1.KV0.
  db::Block block;
  // Filling comes first, since it covers the whole block; header and text then overwrite their
  // parts, and the rest stays kTextEnd behind the text.
  block.fill(db::kTextEnd);
  db::EncodeBlockHeader(block, db::TextBlockHeader(1, 0, 5));
  std::copy(changed.begin(), changed.end(), db::BlockText(block).begin());
  const std::string block_bytes(block.begin(), block.end());
  EXPECT_EQ(File("TERM.KV0"), term + block_bytes);
  // Record 5 starts at byte 5 * 256 = 1280. The records before it are kept, and the file ends with
  // the copy.
  EXPECT_EQ(File("DUMMY1.KV0"), dummy1.substr(0, 5 * 256) + block_bytes);
  // ACCESS.KV0: TERM last, the pending entry "C" and the cleared station row.
  db::AccessRecord header{}, list{};
  std::copy(access.begin(), access.end(), header.begin());
  // Confirms the starting point: row 0 still names document 5. Taking the text back clears that
  // number but keeps the kind, as the row set below shows.
  ASSERT_EQ(db::GetStationRow(header, 0), (db::StationRow{5, 0, db::kStationChangedDocument}));
  db::SetTermLast(header, 5);
  db::SetPendingCount(header, 1);
  db::SetStationRow(header, 0, db::StationRow{0, 0, db::kStationChangedDocument});
  db::EncodePendingEntry(list, 0, db::PendingEntry{5, 5, 1, 'C', 'U'});
  // The file grows from 512 to 1024 bytes: the changed header, then a new record 1 with the single
  // pending entry.
  EXPECT_EQ(File("ACCESS.KV0"),
            std::string(header.begin(), header.end()) + std::string(list.begin(), list.end()));
  // The old text stays in DOC.KV0; the change exists only as the pending entry and the TERM block.
  EXPECT_EQ(File("DOC.KV0"), doc);
}

TEST_F(SessionTest, UnfinishedIndexIsOnlyAWarning) {
  ExpectCurrentDatabaseProblems({"A:INV.KV0: die Datei hat 1 S\204tze"});
  Prepare();
  IndexBlock unfinished{};
  InitUnfinishedHeader(unfinished);
  // Replaces the good index from Prepare by one unfinished record. HAUS is therefore not found,
  // but the prompt still works and the session ends normally.
  WriteIndex(dir_, {unfinished});
  const std::string out = RunSearch("F HAUS\nBEENDEN\n");
  EXPECT_EQ(out, kBanner + kHelp + "\r\nSuchindex fehlerhaft\r\n" + PromptFor("F HAUS") +
                     "Kein Dokument erf\201llte alle Bedingungen. Befehl ignoriert\r\n" +
                     PromptFor("BEENDEN"));
}

// A session file that is not a readable session record starts a fresh
// session; one that is left from an ordinary end is reset.
TEST_F(SessionTest, UnusableSessionFileStartsAFreshSession) {
  Prepare();
  std::array<uint8_t, 512> bad{};
  // Makes the record look like one left for the word processor, so that the history count alone is
  // what rules it out.
  bad[2] = kCodeChange;
  bad[14] = 200;  // more history than the table holds
  // Three cases: an empty file, a record with an impossible history count, and a zeroed record
  // whose last code is not kCodeChange. The same database serves all of them.
  for (const std::string& content :
       {std::string(), std::string(bad.begin(), bad.end()), std::string(512, '\0')}) {
    ResetRunState();
    WriteFileBytes(DriveA(dir_, "BOOL.KV0"), content);
    // GESCH is the probe: it is refused until a FINDEN has run, so the refusal shows that no
    // selection or history was taken over.
    const std::string out = RunSearch("GESCH\nBEENDEN\n");
    EXPECT_EQ(out, kBanner + kHelp + PromptFor("GESCH") +
                       "Der Befehl FINDEN muss zuerst ausgef\201hrt werden\r\n" +
                       PromptFor("BEENDEN"));
    EXPECT_FALSE(SessionFileExists());
  }
}

// The session left for the word processor comes back with its selection,
// synonym switch and history; the help screen follows the copy back.
TEST_F(SessionTest, SessionLeftForTheWordProcessorIsRestored) {
  Prepare();
  SessionRecord r;
  // This code marks the session as one to resume; with another value the file would count as left
  // from an ordinary end and be reset.
  r.last_code = kCodeChange;
  r.synonyms = 1;
  // The current selection is the list in record 2 (UND); the history entry below points to record
  // 1 (FINDEN). The current step is not part of history_count.
  r.current = {2, 1};
  r.history_count = 1;
  r.history[0] = {1, 1};
  r.resume_record = 2;
  r.resume_offset = 2;
  std::array<uint8_t, 512> session{};
  r.Encode(session);
  std::string file(session.begin(), session.end());
  // Two result lists: FINDEN HAUS (record 1), UND HAUS (record 2).
  for (uint8_t code : {kCodeFind, kCodeAnd}) {
    std::array<uint8_t, 512> list{};
    list[0] = code;
    list[9] = 1;
    list[11] = code;
    // The search word is stored with its length: 4 here, then HAUS in bytes 13 to 16. GESCH prints
    // its rows from these lists.
    list[12] = 4;
    std::copy_n("HAUS", 4, list.begin() + 13);
    EncodeBE16(list, 18, 1);
    EncodeBE16(list, 22, 2);
    EncodeBE16(list, 24, 5);
    file.append(list.begin(), list.end());
  }
  WriteFileBytes(DriveA(dir_, "BOOL.KV0"), file);
  const std::string out = RunSearch("GESCH\nS AUS\nBEENDEN\n");
  // The oldest step comes first and the number counts back from the current one: FINDEN is 1, UND
  // is 0.
  const std::string history = kClear +
                              "   Nr   Kommando  Suchkriterium       Anzahl der Dokumente\r\n\r\n" +
                              "     1  Finde     HAUS                    1\r\n" +
                              "     0  Und       HAUS                    1\r\n";
  EXPECT_EQ(out, kBanner + kHelp + PromptFor("GESCH") + history + PromptFor("S AUS") +
                     "Synonym-Suche ist ausgeschaltet\r\n" + PromptFor("BEENDEN"));
  EXPECT_FALSE(SessionFileExists());
}

// VERaendern hands the document out: the session record is kept with the
// resume position after the document, the exit sequence is sent and KV1.BAT
// runs the word processor; the next start takes the session up again.
TEST_F(SessionTest, LeavingForTheWordProcessorKeepsTheSession) {
  Configuration config = DefaultConfiguration();
  const uint8_t init[] = {'<', 'I', '>'}, exit[] = {'<', 'E', '>'};
  config.SetSequence(Sequence::kInit, init);
  config.SetSequence(Sequence::kExit, exit);
  WriteFileBytes(dir_.Path("KVSYS.COM"), test::ConfigBytes(config));
  TestDatabase db;
  db.AddDocument(5, "HAUS\r\nText\r\n");
  // A second hit, so that the selection is not used up when document 5 is handed out.
  db.AddDocument(6, "HAUS 2\r\n");
  db.Write(dir_);
  WriteIndex(dir_, BuildIndex({Docs("HAUS", {5, 6})}));
  const std::string out = RunSearch("F HAUS\nV\n");
  EXPECT_EQ(out.substr(0, 3 + kBanner.size()), "<I>" + kBanner);
  const std::string tail = PromptFor("V") + "<E>";
  // Fatal on purpose: with a shorter output the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(Batch(), "EDITOR A:WORK0.TXT\r\nKV0\r\n");
  std::vector<uint8_t> expected(512, 0);
  // Start of the saved record; the remaining bytes must be zero. Byte 2 is the last code, 5 for V.
  // Byte 14 is the history count, 0, because the only FINDEN is still the current step.
  const std::vector<uint8_t> head = {0, 0, 5, 0, 1, 0, 1, 0, 5, 0, 1, 0, 2, 0, 0};
  std::copy(head.begin(), head.end(), expected.begin());
  EXPECT_EQ(ReadRecordOf("A:BOOL.KV0", 512, 0), expected);

  ResetRunState();
  const std::string again = RunSearch("GESCH\nBEENDEN\n");
  // The whole output is compared, so it also shows that BEENDEN sends no exit sequence, unlike V
  // above.
  EXPECT_EQ(again, "<I>" + kBanner + kHelp + PromptFor("GESCH") + kClear +
                       "   Nr   Kommando  Suchkriterium       Anzahl der Dokumente\r\n\r\n" +
                       "     0  Finde     HAUS                    2\r\n" + PromptFor("BEENDEN"));
  EXPECT_EQ(Batch(), kToMenu);
  EXPECT_FALSE(SessionFileExists());
}

// Every command by its shortest and its longest accepted form, typed in
// either case; the full German words that are longer than their entries are
// refused, and the lower-case entries cannot be reached.
TEST(CommandTableTest, AbbreviationsAndRefusedFullForms) {
  // Provides the KVSYS.COM that LoadConfiguration reads, and has to outlive the checks.
  test::TempProgramDir dir;
  ASSERT_TRUE(LoadConfiguration());
  const struct {
    const char* word;
    int code;
  } cases[] = {
      {"F", 1},
      {"FINDEN", 1},
      {"U", 2},
      {"UND", 2},
      {"N", 3},
      {"NICHT", 3},
      {"O", 4},
      {"ODER", 4},
      {"V", 5},
      {"VER", 5},
      {"Z", 8},
      {"ZEIGEN", 8},
      {"L", 9},
      {"L\231SCHEN", 9},
      {"A", 11},
      {"ABSP", 11},
      {"T", 13},
      {"TITEL", 13},
      {"E", 14},
      {"ENT", 14},
      {"G", 15},
      {"GESCH", 15},
      {"I", 16},
      {"INDEX", 16},
      {"H", 17},
      {"HILFE", 17},
      {"B", 18},
      {"BEENDEN", 18},
      {"S", 19},
      {"SYN", 19},
      {"S EIN", 19},
      {"", 0},
      {"VER\216NDERN", -1},
      {"ABSPEICHERN", -1},
      {"GESCHICHTE", -1},
      {"ENTFERNEN", -1},
      {"SYNONYME", -1},
      {"X", -1},
      {"v", 5},
      {"FINDENX", -1},
      {"l\224schen", 9},
      {"z 12", 8},
      {"  s  ein", 19},
      {"s", 19},
  };
  for (const auto& c : cases) {
    // Only the first word decides: "z 12" gives 8 and "  s  ein" gives 19. An empty line gives 0,
    // which is distinct from -1 for an unknown word.
    EXPECT_EQ(MatchKeyword(NormaliseCommand(c.word), kCommandTable), c.code) << c.word;
  }
}

TEST(ArgumentTest, ExtractionTable) {
  // The prefix is the number of characters before the first wildcard, 2 for HA?S*. Hyphens are
  // dropped before the cut at 20: the 21 letters A to U keep A to T, where cutting first would
  // leave ten. word_follows stays true when nothing but hyphens followed, which tells "F ---" from
  // a bare command.
  const struct {
    const char* line;
    bool word_follows;
    const char* argument;
    size_t prefix;
  } cases[] = {
      {"FINDEN", false, "", 0},
      {"FINDEN ", true, "", 0},  // the reader dropped a word of hyphens
      {"F HAUS", true, "HAUS", 4},
      {"F STRASSEN-BAHN", true, "STRASSENBAHN", 12},
      {"F ---", true, "", 0},
      {"F ABCDEFGHIJKLMNOPQRSTUVWXY", true, "ABCDEFGHIJKLMNOPQRST", 20},
      {"F A-B-C-D-E-F-G-H-I-J-K-L-M-N-O-P-Q-R-S-T-U", true, "ABCDEFGHIJKLMNOPQRST", 20},
      {"F HAUS* ZWEITES", true, "HAUS*", 4},
      {"F HA?S*", true, "HA?S*", 2},
      {"F *BOOT", true, "*BOOT", 0},
  };
  for (const auto& c : cases) {
    CommandState state;
    state.line = c.line;
    ExtractArgument(state);
    EXPECT_EQ(state.word_follows, c.word_follows) << c.line;
    EXPECT_EQ(state.argument, c.argument) << c.line;
    EXPECT_EQ(state.prefix_length, c.prefix) << c.line;
  }
}

TEST(NumberArgumentTest, DigitsUpTo32759) {
  // No argument is valid and gives 0. Leading zeros do not count towards the limit, so the six
  // digits of 000012 pass, while 327590 fails although its first five digits are the highest value
  // allowed.
  const struct {
    const char* argument;
    bool ok;
    uint16_t value;
  } cases[] = {{"", true, 0},        {"7", true, 7},      {"32759", true, 32759},
               {"32760", false, 0},  {"99999", false, 0}, {"12X", false, 0},
               {"000012", true, 12}, {"327590", false, 0}};
  for (const auto& c : cases) {
    StringConsole console;
    SetConsole(&console);
    SearchSession s;
    // Starts from a code other than kCodeIgnored, so that the change made on a bad number, and its
    // absence on a good one, can be seen.
    s.command.code = kCodeShowNumber;
    s.command.argument = c.argument;
    uint16_t value = 0;
    EXPECT_EQ(NumberArgument(s, value), c.ok) << c.argument;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.argument;
      EXPECT_EQ(console.output(), "");
      EXPECT_EQ(s.command.code, kCodeShowNumber);
    } else {
      EXPECT_EQ(console.output(), "Unbekannter Wert\r\n");
      EXPECT_EQ(s.command.code, kCodeIgnored);
    }
    // The console is local to this pass; the global pointer must be reset before it goes out of
    // scope.
    SetConsole(nullptr);
  }
}

TEST(YesNoTest, OnlyARepliesStartingWithJ) {
  test::TempProgramDir dir;
  ASSERT_TRUE(LoadConfiguration());
  // Leading blanks are skipped and case does not matter; an empty reply counts as no.
  const struct {
    const char* reply;
    bool yes;
  } cases[] = {{"ja", true}, {"J", true}, {"JEIN", true}, {"NEIN", false},
               {"N", false}, {"", false}, {" j", true}};
  for (const auto& c : cases) {
    StringConsole console(std::string(c.reply) + "\n");
    SetConsole(&console);
    EXPECT_EQ(AskYesNo(), c.yes) << c.reply;
    // The reply is echoed as typed, not in capitals, and a no is accepted without asking again.
    EXPECT_EQ(console.output(), "Antworten Sie dann mit J " + std::string(c.reply) + "\r\n");
    SetConsole(nullptr);
  }
}

}  // namespace
}  // namespace kv::test
