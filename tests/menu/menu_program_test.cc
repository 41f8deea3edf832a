/*
 * Checks the main menu as its user and the batch file see it: each test types lines into a whole
 * program run, then compares the screen transcript, KV0.BAT and the station rows in ACCESS.KV0
 * with what is expected. KV0.BAT works in both directions, naming the programs to start next and
 * telling a newly started menu which program ran before it. Tests that need a database build one
 * first; the others rely on drive A having none. The last test calls the argument parser directly.
 */
#include "menu/menu_program.h"

#include <array>
#include <cstdio>

#include "common/default_config.h"
#include "common/error_flag.h"
#include "menu/help_texts.h"
#include "menu/menu_screen.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"

namespace kv::test {
namespace {

class MenuProgramTest : public MenuTest {};

TEST_F(MenuProgramTest, MenuScreenAndEnd) {
  const std::string out = RunMenu("beenden\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("beenden") + Clr(20) + "#" + "<X>");
  EXPECT_EQ(Batch(), "");
  // The file has to be there even when it is empty, which the comparison of its contents does not
  // state by itself.
  EXPECT_TRUE(kv::test::FileExistsOnHost(dir_.Path("KV0.BAT")));
}

// After an update ended by Ctrl-C the driver says so to the menu, which
// shows it on the message line until the first command.
TEST_F(MenuProgramTest, AfterAnInterruptedUpdateTheMessageLineSaysSo) {
  ::setenv("KV_UPDATE_INTERRUPTED", "1", 1);
  // The variable belongs to the whole process, so it is removed right after the run, before the
  // check, and cannot reach later tests.
  const std::string out = RunMenu("beenden\n");
  ::unsetenv("KV_UPDATE_INTERRUPTED");
  EXPECT_EQ(out, "<I>" + MenuScreen() +
                     Message("Die \232berarbeitung wurde durch Strg-C unterbrochen; \232BER "
                             "setzt sie fort.") +
                     Prompt() + Echo("beenden") + Clr(20) + "#" + "<X>");
}

TEST_F(MenuProgramTest, MenuScreenWithTheDeliveredAnsiSequences) {
  // This replaces the marked configuration before the program reads it. The ANSI positions count
  // from 1, so help row 13 shows up as 14;01, prompt row 18 as 19;01 and message row 20 as 21;01.
  kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), kv::test::ConfigBytes(DefaultConfiguration()));
  const std::string out = RunMenu("B\n");
  const std::string menu_start = "\033[H\033[2JBelmora" + std::string(39, ' ') + "\r\n";
  EXPECT_EQ(out.substr(0, menu_start.size()), menu_start);
  EXPECT_NE(out.find("\033[14;01H\033[KFunktionen werden"), std::string::npos);
  EXPECT_NE(out.find("\033[19;01H\033[KDatenplatte: A. Befehl eingeben: B\r\n\033[21;01H\033[K"),
            std::string::npos);
}

struct HelpCase {
  const char* typed;
  int block;  // menu command number; 0 = message instead
  // Read only when block is 0, so the rows with a help block leave it null.
  const char* message;
};

// Commands and arguments work in full or as one letter, in either case, with several blanks
// between them. \201 is the small u umlaut of code page 437 and finds the update command. A word
// that runs past the command name, such as INFOS, is refused, and H alone shows the help for HILFE
// itself.
TEST_F(MenuProgramTest, HelpBlocksAndArguments) {
  const HelpCase cases[] = {
      {"H", 4, nullptr},
      {"hilfe eingabe", 1, nullptr},
      {"H E", 1, nullptr},
      {"H I", 2, nullptr},
      {"h p", 3, nullptr},
      {"H \201", 5, nullptr},
      {"H V", 6, nullptr},
      {"H B", 7, nullptr},
      {"H L", 8, nullptr},
      {"H S", 9, nullptr},
      {"H   W", 10, nullptr},
      {"H X", 0, "Unbekannter Wert"},
      {"H INFOS", 0, "Unbekannter Wert"},
  };
  for (const HelpCase& c : cases) {
    const std::string out = RunMenu(std::string(c.typed) + "\nB\n");
    const std::string shown = c.block ? Help(menu::MenuCommandHelp(c.block)) : Message(c.message);
    EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo(c.typed) + Clr(20) + shown + Prompt() +
                       Echo("B") + Clr(20) + "#<X>")
        << c.typed;
  }
}

// Every help block of the menu and of the entry dialog, written out here as
// the user reads it (code page 437), against the screen byte for byte.
TEST_F(MenuProgramTest, EveryHelpBlockAsWritten) {
  MakePreparedDisk();
  struct Case {
    const char* input;  // the lines before the block is shown
    const char* typed;  // the line that shows it; nullptr: the screen itself
    // Shorter blocks must fill up with "" because an entry left out would be a null pointer, from
    // which the loop below cannot build a std::string.
    std::array<const char*, 4> lines;
  } cases[] = {
      {"",
       nullptr,
       {"Funktionen werden durch Eingabe der Befehle - in Gross- oder",
        "Kleinbuchstaben - nach der Meldung \"Befehl eingeben:\" gestartet.",
        "Der erste Buchstabe gen\201gt.",
        "Nach WAHL muss der Buchstabe der Platte eingegeben werden."}},
      {"",
       "H E",
       {"Mit dem EINGABE-Befehl bringen Sie neue Dokumente in die Datenbank",
        "Sie k\224nnen ein Dokument nach dem anderen neu eingeben, ein altes",
        "Dokument kopieren und \201berarbeiten oder Dokumente aus externen", "Dateien einlesen."}},
      {"", "H I", {"Der INFO-Befehl wird zur Suche nach Dokumenten verwendet", "", "", ""}},
      {"",
       "H P",
       {"Durch die PLATTEn-Statistik erhalten Sie Informationen",
        "\201ber die aktuelle Platte und deren Daten", "", ""}},
      {"",
       "H",
       {"Durch Eingabe von HILFE und dem Namen des Befehls erhalten",
        "Sie eine Beschreibung dieses Befehls.", "Beispiel: HILFE EINGABE, H I (= HILFE INFO)",
        ""}},
      {"",
       "H \232",
       {"Der \232BERarbeiten-Befehl startet die Aufnahme neuer oder",
        "ge\204nderter Dokumente in den Suchindex. Dieser Befehl muss",
        "nach der Eingabe und \216nderung von Dokumenten gelegentlich", "durchgef\201hrt werden"}},
      {"",
       "H V",
       {"Der VORbereitung-Befehl ist notwendig, ehe die aktuelle",
        "Platteneinheit f\201r die Datenbank erstmalig verwendet wird.",
        "WARNUNG ** Der VORbereitung-Befehl zerst\224rt die Datenbank",
        "auf der aktuellen Platte"}},
      {"", "H B", {"Der BEENDEN-Befehl schliesst die Arbeit mit diesem Programm ", "", "", ""}},
      {"",
       "H L",
       {"Der LEERwort-Befehl wird verwendet, um bestimmte, h\204ufig",
        "verwendete W\224rter (z.B. der, die, das) von der Aufnahme",
        "in den Suchindex auszuschliessen. Dazu wird eine Leerwort-",
        "Datei angelegt. Siehe Benutzerhandbuch"}},
      {"",
       "H S",
       {"Der SYNonym-Befehl erlaubt die Eingabe oder \216nderung der",
        "Synonym-Definitionen. Genauere Beschreibung finden Sie im", "Benutzerhandbuch", ""}},
      {"",
       "H W",
       {"Der WAHL-Befehl bietet die M\224glichkeit, von einer Datenbank",
        "auf die andere zu wechseln. Jede Platteneinheit Ihres Systems",
        "kann eine komplette Datenbank aufnehmen.", "Beispiel: WAHL B"}},
      // The entry dialog: its screen ends with the block of its HILFE.
      {"E\n",
       nullptr,
       {"Durch Eingabe von HILFE und dem Befehlsnamen erhalten",
        "Sie eine Beschreibung dieses Befehls.", "", ""}},
      {"E\n",
       "H S",
       {"Der SCHREIB-Befehl erlaubt die Eingabe eines neuen Dokuments",
        "mit Hilfe des Textverarbeitungssystems", "", ""}},
      {"E\n",
       "H K",
       {"Wenn Sie den Befehl KOPIE, einen Zwischenraum und die Nummer",
        "eines existierenden Dokuments eingeben, entsteht ein neues",
        "Dokument mit demselben Inhalt wie das alte. Das alte Dokument",
        "muss im Suchindex vorhanden sein. Beispiel: KOPIE 143"}},
      {"E\n",
       "H L",
       {"Verwenden Sie den LESE-Befehl, um eine (mehrere) vorhandene Datei(en)",
        "mit einem oder mehreren Dokumenten in die Datenbank einzulesen.",
        "Details \201ber den Dateiaufbau finden Sie im Handbuch.",
        "Beispiele: LESE B:BRIEFE.TXT, LESE BRI*.*"}},
      {"E\n",
       "H B",
       {"Durch Eingabe des BEENDEN-Befehls kommen Sie in den", "Hauptverteiler zur\201ck", "", ""}},
      {"E\n",
       "H H",
       {"Durch Eingabe von HILFE und dem Befehlsnamen erhalten",
        "Sie eine Beschreibung dieses Befehls.", "", ""}},
  };
  for (const Case& c : cases) {
    // Cleared line 13, each line ended and the next one erased: lines 13 to
    // 16 and a clear line 17.
    std::string block = Clr(13);
    for (const char* line : c.lines) block += std::string(line) + "\r\n~";
    // The text just ahead of the block shows where it came from: the echoed command and the
    // cleared message line, or else the last line of the entry dialog or of the menu screen,
    // depending on whether input is empty.
    const std::string before = c.typed    ? Echo(c.typed) + Clr(20)
                               : *c.input ? "HILFE    erkl\204rt die Befehle\r\n"
                                          : "HILFE" + std::string(47, ' ') + "\r\n\r\n\r\n";
    const std::string typed = c.typed ? std::string(c.typed) + "\n" : "";
    // In the entry dialog the first B returns to the menu and the second ends the program, so "H
    // K" runs as E, H K, B, B. In the menu itself the first B already ends the run and the second
    // is not needed.
    const std::string out = RunMenu(std::string(c.input) + typed + "B\nB\n");
    EXPECT_NE(out.find(before + block + Prompt()), std::string::npos)
        << c.input << (c.typed ? c.typed : "screen") << "\n"
        << ::testing::PrintToString(out);
  }
}

// Each refusal rewrites only the message line and the prompt; the menu is not drawn again. The
// empty line gives an empty message with its bell, and i is refused because this test prepares no
// disk.
TEST_F(MenuProgramTest, RejectedCommandsKeepTheMenu) {
  const std::string out = RunMenu("\nINFOS\nW\ni\nB\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("") + Clr(20) + Message("") + Prompt() +
                     Echo("INFOS") + Clr(20) + Message("Unbekannter Befehl") + Prompt() +
                     Echo("W") + Clr(20) + Message("Zus\204tzliche Angabe erforderlich") +
                     Prompt() + Echo("i") + Clr(20) +
                     Message("Aktuelle Datenplatte nicht vorbereitet") + Prompt() + Echo("B") +
                     Clr(20) + "#<X>");
  EXPECT_EQ(Batch(), "");
}

// Every way the menu hands over, and the KV0.BAT it leaves.
// At a terminal the menu of a disk without a database names the steps to a
// first search, below the message line; a refused command names them again.
// After VOR a line says what was done and what comes next; after the index
// update the searchable and the waiting documents. In a pipe: none of it.
TEST_F(MenuProgramTest, NextStepsAtATerminal) {
  const std::string first_steps =
      Clr(20) + "Aktuelle Datenplatte nicht vorbereitet" + Clr(21) +
      "Zuerst VOR, dann EINGABE, \232BER und INFO; HILFE V, HILFE E, HILFE \232 erkl\204ren sie";
  at_terminal_ = true;
  std::string out = RunMenu("i\nB\n");
  // At the start the notice comes without a bell. After the refused command it is a Message with
  // one, so only the second line, from "Zuerst" on, is reused from first_steps.
  EXPECT_EQ(out, "<I>" + MenuScreen() + first_steps + Prompt() + Echo("i") + Clr(20) +
                     Message("Aktuelle Datenplatte nicht vorbereitet") + Clr(21) +
                     first_steps.substr(first_steps.find("Zuerst")) + Prompt() + Echo("B") +
                     Clr(20) + "#<X>");

  // The line after V answers the question for the title of the new database. The menu is then
  // drawn afresh, with the result on its message line.
  out = RunMenu("V\nMeine Texte\nB\n");
  EXPECT_NE(
      out.find(MenuScreen() + Clr(20) +
               "Datenplatte A vorbereitet. Weiter mit EINGABE, dann \232BER und INFO" + Prompt()),
      std::string::npos)
      << out;

  // The menu's batch file led to the update: its numbers on the message line.
  AddIndexedDocument(5, "eins");
  AddIndexedDocument(7, "zwei");
  // Read after both documents are added, so that writing it back keeps their highest number.
  // AddIndexedDocument leaves the searchable count alone, so it is set here.
  db::Block header = Block("DOC.KV0", db::kHeaderRecord);
  db::SetSearchableCount(header, 2);
  PutBlock("DOC.KV0", db::kHeaderRecord, header);
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVUPD\r\nKV1\r\n");
  out = RunMenu("B\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Clr(20) +
                     "Suchindex \201"
                     "berarbeitet: 2 Dokumente suchbar, keines wartet. Suchen mit INFO" +
                     Prompt() + Echo("B") + Clr(20) + "#<X>");
  db::AccessRecord access = Access(0);
  db::SetPendingCount(access, 3);
  PutAccess(0, access);
  // Ending the menu with B empties KV0.BAT, so the trace of the update has to be written again
  // before each run that should find it.
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVUPD\r\nKV1\r\n");
  out = RunMenu("B\n");
  EXPECT_NE(out.find(Clr(20) +
                     "Suchindex \201"
                     "berarbeitet: 2 Dokumente suchbar, 3 warten auf \232"
                     "BER" +
                     Prompt()),
            std::string::npos);
  db::SetPendingCount(access, 0);
  PutAccess(0, access);
  // Not after an update that stopped in its last phase.
  db::SetProgressMarker(header, 3);
  PutBlock("DOC.KV0", db::kHeaderRecord, header);
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVUPD\r\nKV1\r\n");
  EXPECT_EQ(RunMenu("B\n"), "<I>" + MenuScreen() + Prompt() + Echo("B") + Clr(20) + "#<X>");
  // With the marker off 3, the next run can stay silent only because KV0.BAT names KVMAIN instead
  // of KVUPD.
  db::SetProgressMarker(header, 4);
  PutBlock("DOC.KV0", db::kHeaderRecord, header);
  // Not after the search.
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVMAIN\r\nKV1\r\n");
  EXPECT_EQ(RunMenu("B\n"), "<I>" + MenuScreen() + Prompt() + Echo("B") + Clr(20) + "#<X>");

  at_terminal_ = false;
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVUPD\r\nKV1\r\n");
  EXPECT_EQ(RunMenu("B\n"), "<I>" + MenuScreen() + Prompt() + Echo("B") + Clr(20) + "#<X>");
  // Without ACCESS.KV0 the disk counts as not prepared, although DOC.KV0 is still there. In a pipe
  // the refusal comes without the line of first steps.
  std::remove(Host("ACCESS.KV0").c_str());
  EXPECT_EQ(RunMenu("i\nB\n"), "<I>" + MenuScreen() + Prompt() + Echo("i") + Clr(20) +
                                   Message("Aktuelle Datenplatte nicht vorbereitet") + Prompt() +
                                   Echo("B") + Clr(20) + "#<X>");
}

TEST_F(MenuProgramTest, FollowUpBatchFiles) {
  struct Case {
    const char* typed;
    const char* batch;
    // True where the menu hands over to the word processor or ends; KVMAIN and KVUPD are started
    // without the exit sequence.
    bool exit_sequence;
    // Expected state in station row 0 after the run: 3 while a list is out in the word processor,
    // otherwise 0.
    uint8_t station_state;
  } cases[] = {
      {"INFO", "KVMAIN\r\nKV1\r\n", false, 0},
      {"\232", "KVUPD\r\nKV1\r\n", false, 0},
      {"LEER", "EDITOR A:STOPWORD.TXT\r\nKV\r\n", true, 3},
      {"s", "EDITOR A:SYNONYM.TXT\r\nKV\r\n", true, 3},
      {"BEENDEN", "", true, 0},
  };
  for (const Case& c : cases) {
    // The access record is written anew for each case, so the state 3 left by LEER or s does not
    // carry over.
    MakePreparedDisk();
    const std::string out = RunMenu(std::string(c.typed) + "\n");
    EXPECT_EQ(Batch(), c.batch) << c.typed;
    EXPECT_EQ(out.ends_with("<X>"), c.exit_sequence) << c.typed;
    EXPECT_EQ(db::GetStationRow(Access(0), 0).state, c.station_state) << c.typed;
  }
}

// The missing database is reported but does not stop the handover. Unlike after BEENDEN, no clear
// mark comes before <X>, so the message stays on the screen.
TEST_F(MenuProgramTest, EditingAListWithoutADatabaseStillStartsTheWordProcessor) {
  const std::string out = RunMenu("LEER\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("LEER") + Clr(20) +
                     Message("Aktuelle Datenplatte nicht vorbereitet") + "<X>");
  EXPECT_EQ(Batch(), "EDITOR A:STOPWORD.TXT\r\nKV\r\n");
}

TEST_F(MenuProgramTest, StartClearsTheStationRow) {
  MakePreparedDisk();
  db::AccessRecord a = Access(0);
  db::SetStationRow(a, 0, db::StationRow{9, 12, 3});
  db::SetStationRow(a, 1, db::StationRow{7, 8, 2});
  PutAccess(0, a);
  RunMenu("B\n");
  EXPECT_EQ(db::GetStationRow(Access(0), 0), db::StationRow{});
  // Row 1 belongs to another station and must survive the start. The extra parentheses keep the
  // macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(db::GetStationRow(Access(0), 1), (db::StationRow{7, 8, 2}));
  // Row 1 was made up and names document 7 on a disk without documents. They would start at record
  // 5, but the last record is 4, so the range in the message is empty and this problem is
  // expected.
  dir_.ExpectDatabaseProblems({"Station 1: Dokument 7 liegt nicht zwischen 5 und 4"});
}

TEST_F(MenuProgramTest, MissingConfigurationWritesAnEmptyBatchAndNothingElse) {
  // An old entry is put in first, so that the empty file at the end proves the menu rewrote it.
  kv::test::WriteFileBytes(dir_.Path("KV0.BAT"), "KVUPD\r\nKV1\r\n");
  std::remove(dir_.Path("KVSYS.COM").c_str());
  const std::string out = RunMenu("B\n");
  EXPECT_EQ(out, "Schreib/Lesefehler auf Datei: KVSYS.COM\r\n");
  EXPECT_EQ(Batch(), "");
}

TEST_F(MenuProgramTest, ErrorInTheLoopEndsWithAnEmptyBatch) {
  MakePreparedDisk();
  // Armed only after the disk is prepared, because PutBlock and PutAccess open files too and would
  // use up the count.
  ArmFault(FileStep::kOpen, 3, kFailed);  // KVSYS.COM, ACCESS.KV0 at start, then for LEER
  // The empty second line is the RETURN that the error message asks for.
  const std::string out = RunMenu("LEER\n\n");
  EXPECT_NE(out.find("Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n"
                     "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN"),
            std::string::npos);
  EXPECT_TRUE(ErrorFlag());
  // LEER would normally leave the EDITOR lines here; after the error nothing may be started.
  EXPECT_EQ(Batch(), "");
}

// Blanks between the words are skipped and a third word is ignored. The limit counts the drive
// too: "A:" and the 18 letters A to R make 20 characters. A line without a second word gives an
// empty one.
TEST(ArgumentWordTest, SecondWordCutToTwentyCharacters) {
  struct Case {
    const char* line;
    const char* word;
  } cases[] = {
      {"WAHL B", "B"},
      {"H  E X", "E"},
      {"LESE A:ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A:ABCDEFGHIJKLMNOPQR"},
      {"KOPIE", ""},
      {"KOPIE ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(menu::ArgumentWord(c.line), c.word) << c.line;
}

}  // namespace
}  // namespace kv::test
