// EINGABE: SCHREIB, KOPIE, LESE, and the registration of new documents.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "menu/help_texts.h"
#include "menu/menu_program.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/crash_loop.h"

namespace kv::test {
namespace {

const std::string kEntryBanner = "#Belmora" + std::string(15, ' ') +
                                 "  Eingabe eines neuen Dokuments\r\n" + std::string(53, '-') +
                                 "\r\n\r\n";

std::string DialogScreen() {
  return kEntryBanner +
         "\r\n"
         "SCHREIBe ein neues Dokument mit dem Textsystem\r\n"
         "KOPIEre  ein existierendes Dokument in ein neues\r\n"
         "LESE     eine externe Datei mit Dokumenten in die Datenbank\r\n"
         "BEENDEN  und gehe in den Hauptverteiler zur\201ck\r\n"
         "HILFE    erkl\204rt die Befehle\r\n" +
         Help(menu::DialogCommandHelp(5));
}

std::string TitleDialog(std::string_view typed) {
  return kEntryBanner +
         Help({"Als Titel wird eine Kurzbeschreibung des Dokuments eingegeben", "", "", ""}) +
         Clr(18) + "Geben Sie den Titel des neuen Dokuments ein:" + Clr(20) + std::string(70, '_') +
         Cur(20, 0) + Echo(typed);
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

std::string PendingBytes(const db::AccessRecord& r, size_t k) {
  const size_t at = ((k - 1) % 64) * 8;
  return std::string(reinterpret_cast<const char*>(r.data()) + at, 8);
}

class EntryDialogTest : public MenuTest {
 protected:
  void WriteExternal(const std::string& drive_a_file, std::string_view bytes) {
    kv::test::WriteFileBytes(Host(drive_a_file), bytes);
  }
  // The text of a one-block document in TERM.KV0 up to its first 0x1A.
  std::string TermText(uint32_t r) const {
    const db::Block b = Block("TERM.KV0", r);
    const auto text = db::BlockText(b);
    std::string s(text.begin(), text.end());
    return s.substr(0, s.find('\x1a'));
  }
};

TEST_F(EntryDialogTest, DialogHelpAndRejections) {
  MakePreparedDisk();
  struct Case {
    const char* typed;
    std::string shown;
  } cases[] = {
      {"H", Help(menu::DialogCommandHelp(5))},   {"hilfe kopie", Help(menu::DialogCommandHelp(2))},
      {"H L", Help(menu::DialogCommandHelp(3))}, {"H S", Help(menu::DialogCommandHelp(1))},
      {"H B", Help(menu::DialogCommandHelp(4))}, {"H Z", Message("Unbekannter Wert")},
      {"INFO", Message("Unbekannter Befehl")},   {"", Message("")},
  };
  for (const Case& c : cases) {
    const std::string out = RunMenu("E\n" + std::string(c.typed) + "\nB\nB\n");
    EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("E") + Clr(20) + DialogScreen() +
                       Prompt() + Echo(c.typed) + Clr(20) + c.shown + Prompt() + Echo("B") +
                       Clr(20) + MenuScreen() + Prompt() + Echo("B") + Clr(20) + "#<X>")
        << c.typed;
  }
}

// ---- SCHREIB ----------------------------------------------------------------------------

TEST_F(EntryDialogTest, SchreibOnANewDatabaseAndTheResumeAfterIt) {
  MakePreparedDisk();
  kv::test::WriteFileBytes(Host("WORK0.TXT"), "old text");
  const std::string out = RunMenu("E\nS\nMein Brief\n\n");
  EXPECT_EQ(out, "<I>" + MenuScreen() + Prompt() + Echo("E") + Clr(20) + DialogScreen() + Prompt() +
                     Echo("S") + Clr(20) + TitleDialog("Mein Brief") + Clr(22) +
                     "Das neue Dokument hat die Nummer 5. RETURN dr\201cken" + Echo("") + "<X>");
  EXPECT_EQ(Batch(), "EDITOR A:WORK0.TXT\r\nKVNEW\r\nKV\r\n");
  EXPECT_FALSE(Exists("WORK0.TXT"));

  const db::Block title = TextBlock(1, 0, 5, "Mein Brief\r\n");
  EXPECT_EQ(Block("TERM.KV0", 5), title);
  EXPECT_EQ(Block("DUMMY1.KV0", 5), title);
  EXPECT_EQ(Block("DOC.KV0", 5), db::FreeBlock());
  EXPECT_EQ(Block("DOC.KV0", 4), db::EmptyDirectory());
  const db::AccessRecord header = Access(0);
  EXPECT_EQ(db::PendingCount(header), 1);
  EXPECT_EQ(db::TermLast(header), 5);
  EXPECT_EQ(db::DocLast(header), 5);
  EXPECT_EQ(db::GetStationRow(header, 0), (db::StationRow{5, 5, 1}));
  EXPECT_EQ(PendingBytes(Access(1), 1), Bytes({5, 0, 5, 0, 1, 0, 'A', 'U'}));
  EXPECT_EQ(FileBytes("ACCESS.KV0").size(), 1024u);

  // The next start finds state 1: straight into the dialog, the row cleared.
  const std::string again = RunMenu("B\n");
  EXPECT_EQ(again, "<I>" + DialogScreen() + Prompt() + Echo("B") + Clr(20) + MenuScreen() +
                       Prompt() + Clr(20) + "#<X>");
  EXPECT_EQ(db::GetStationRow(Access(0), 0), db::StationRow{});
  EXPECT_EQ(Batch(), "");
}

TEST_F(EntryDialogTest, TitleLineFollowsPrefixLineEndAndTitleTable) {
  struct Case {
    const char* prefix;
    bool cr_only;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"", false, "Brief", "Brief\r\n"},
      {".T ", false, "Brief", ".T Brief\r\n"},
      {"", true, "Brief", "Brief\r"},
      {"#", true, "x y", "#X Y\r"},  // the title table here maps x and y to capitals
  };
  for (const Case& c : cases) {
    Configuration config = MarkedConfiguration();
    config.SetString(kLinePrefixAt, 3, c.prefix);
    config.image[kLineEndFlagAt] = c.cr_only ? 1 : 0;
    config.image[kTitleTableAt + 'x'] = 'X';
    config.image[kTitleTableAt + 'y'] = 'Y';
    kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), kv::test::ConfigBytes(config));
    MakePreparedDisk();
    RunMenu("E\nS\n" + std::string(c.typed) + "\n\n");
    EXPECT_EQ(Block("TERM.KV0", 5), TextBlock(1, 0, 5, c.stored)) << c.stored;
  }
}

// Document numbers above 32766 cannot be indexed or searched.
TEST_F(EntryDialogTest, NoDocumentNumberAbove32766) {
  dir_.SkipDatabaseCheck("records up to 32766 laid out by hand");
  MakePreparedDisk();
  kv::test::MarkDatabaseCrafted();  // records 5 up to the last are a gap
  db::AccessRecord header = Access(0);
  db::SetDocLast(header, 32766);
  PutAccess(0, header);
  PutBlock("DOC.KV0", 32766, TextBlock(1, 0, 32766, "last\r\n"));
  const std::string doc = FileBytes("DOC.KV0");
  const std::string access = FileBytes("ACCESS.KV0");
  const std::string term = FileBytes("TERM.KV0");
  WriteExternal("X.TXT", "a%%%%%b");

  const std::string out = RunMenu("E\nS\nT\nL X.TXT\nN\nB\nB\n");
  EXPECT_NE(out.find(TitleDialog("T") + Message("Datenbank voll: keine Dokumentnummer mehr frei") +
                     Prompt()),
            std::string::npos);
  EXPECT_NE(out.find("Datei A:X       .TXT wird gelesen\r\n" +
                     Message("Datenbank voll: keine Dokumentnummer mehr frei")),
            std::string::npos);
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(Batch(), "");
  EXPECT_EQ(FileBytes("DOC.KV0"), doc);
  EXPECT_EQ(FileBytes("TERM.KV0"), term);
  // Only the station row, cleared at the start, may differ.
  EXPECT_EQ(FileBytes("ACCESS.KV0"), access);
}

// The record below the limit is still given out.
TEST_F(EntryDialogTest, Document32766IsTheLast) {
  dir_.SkipDatabaseCheck("records up to 32766 laid out by hand");
  MakePreparedDisk();
  kv::test::MarkDatabaseCrafted();  // records 5 up to the last are a gap
  db::AccessRecord header = Access(0);
  db::SetDocLast(header, 32765);
  PutAccess(0, header);
  PutBlock("DOC.KV0", 32765, TextBlock(1, 0, 32765, "x\r\n"));
  const std::string out = RunMenu("E\nS\nT\n\n");
  EXPECT_NE(out.find("Das neue Dokument hat die Nummer 32766."), std::string::npos);
}

// ---- KOPIE ------------------------------------------------------------------------------

TEST_F(EntryDialogTest, KopieRefusals) {
  MakePreparedDisk();
  AddIndexedDocument(5, "Alt\r\n" + std::string(300, 'a'));  // records 5 and 6
  db::Block header = Block("DOC.KV0", 1);
  db::SetIndexedMax(header, 10);
  PutBlock("DOC.KV0", 1, header);
  const std::string access = FileBytes("ACCESS.KV0");
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"K", "Zus\204tzliche Angabe erforderlich"}, {"KOPIE 4", "Dokument nicht gefunden"},
      {"K 11", "Dokument nicht gefunden"},  // above the highest indexed number
      {"K 6", "Dokument nicht gefunden"},   // not a first block
      {"K 12A", "Dokument nicht gefunden"},        {"K 123456", "Dokument nicht gefunden"},
      {"K 32760", "Dokument nicht gefunden"},  // the fifth digit only below 3276
  };
  for (const Case& c : cases) {
    const std::string out = RunMenu("E\n" + std::string(c.typed) + "\nB\nB\n");
    EXPECT_NE(
        out.find(Prompt() + Echo(c.typed) + Clr(20) + Message(c.message) + Prompt() + Echo("B")),
        std::string::npos)
        << c.typed;
    EXPECT_FALSE(Exists("WORK0.TXT")) << c.typed;
    EXPECT_EQ(FileBytes("ACCESS.KV0"), access) << c.typed;
  }
}

TEST_F(EntryDialogTest, KopieOfATextThatFillsItsLastBlock) {
  MakePreparedDisk();
  const std::string text = "Alt\r\n" + std::string(242, 'x');  // 247 bytes, no 0x1A stored
  AddIndexedDocument(5, text);
  const std::string out = RunMenu("E\nK 5\nNeu\n\n");
  EXPECT_NE(out.find("Das neue Dokument hat die Nummer 6."), std::string::npos);
  EXPECT_EQ(FileBytes("WORK0.TXT"), text + std::string(9, '\x1a'));
  EXPECT_EQ(Block("TERM.KV0", 5), TextBlock(1, 0, 6, "Neu\r\n"));
  EXPECT_EQ(db::GetStationRow(Access(0), 0), (db::StationRow{6, 5, 1}));
  EXPECT_EQ(Batch(), "EDITOR A:WORK0.TXT\r\nKVNEW\r\nKV\r\n");
}

TEST_F(EntryDialogTest, KopieStopsAfterTheFirstEndMark) {
  MakePreparedDisk();
  const std::string text = "Alt\r\n" + std::string(300, 'y') + "\x1a";
  AddIndexedDocument(5, text + "rest");
  RunMenu("E\nK 5\nNeu\n\n");
  EXPECT_EQ(FileBytes("WORK0.TXT"), text + std::string(384 - text.size(), '\x1a'));
}

// A chain that runs in a circle is damage, found within as many blocks as
// DOC.KV0 has records (the work file stays that small).
TEST_F(EntryDialogTest, KopieOfACircularChainIsDamage) {
  dir_.ExpectDatabaseProblems({"l\204uft im Kreis"});
  MakePreparedDisk();
  AddIndexedDocument(5, "Alt\r\n" + std::string(489, 'y'));  // two full blocks, no end mark
  const uint16_t next = DecodeLE16(Block("DOC.KV0", 5), db::kNextAt);
  db::Block second = Block("DOC.KV0", next);
  EncodeLE16(second, db::kNextAt, 5);
  PutBlock("DOC.KV0", next, second);
  const std::string out = RunMenu("E\nK 5\n");
  EXPECT_NE(out.find("Schreib/Lesefehler auf Datei: A:DOC.KV0  16\r\n"), std::string::npos);
  EXPECT_LE(FileBytes("WORK0.TXT").size(), 16u * 256);
  EXPECT_EQ(Batch(), "");
}

// ---- LESE -------------------------------------------------------------------------------

TEST_F(EntryDialogTest, LeseWithSeveralFilesAndSeparators) {
  MakePreparedDisk();
  WriteExternal("X1.TXT", "eins%%%%%zwei\r\n%%%%%drei");
  WriteExternal("X2.TXT", "vier%%%%%");
  WriteExternal("Y.TXT", "nicht");
  const std::string out = RunMenu("E\nL X*.*\nN\nB\nB\n");
  const std::string question = Clr(13) + Clr(14) +
                               "Soll(en) der/die Dateiname(n) als Dokumenttitel ben\201tzt werden?"
                               "\r\n~\r\n~" +
                               Prompt() + Echo("N") + Clr(14) + Clr(15);
  auto done = [](int n) { return Clr(21) + "Dokument " + std::to_string(n) + " verarbeitet\r\n"; };
  EXPECT_NE(out.find(Prompt() + Echo("L X*.*") + Clr(20) + Clr(20) + question + Clr(20) +
                     "Datei A:X1      .TXT wird gelesen\r\n" + done(5) + done(6) + done(7) +
                     Clr(21) + Clr(20) + Clr(20) + "Datei A:X2      .TXT wird gelesen\r\n" +
                     done(8) + done(9) + Clr(21) + Clr(20) + Prompt() + Echo("B")),
            std::string::npos);
  const char* texts[] = {"eins", "zwei\r\n", "drei", "vier", ""};
  for (int k = 0; k < 5; ++k) {
    const uint16_t n = static_cast<uint16_t>(5 + k);
    EXPECT_EQ(Block("TERM.KV0", n), TextBlock(1, 0, n, texts[k])) << n;
    EXPECT_EQ(Block("DUMMY1.KV0", n), Block("TERM.KV0", n)) << n;
    EXPECT_EQ(PendingBytes(Access(1), k + 1), Bytes({n, 0, n, 0, k + 1, 0, 'A', 'U'})) << n;
  }
  const db::AccessRecord header = Access(0);
  EXPECT_EQ(db::PendingCount(header), 5);
  EXPECT_EQ(db::TermLast(header), 9);
  EXPECT_EQ(db::DocLast(header), 9);
  EXPECT_EQ(db::GetStationRow(header, 0), (db::StationRow{0, 9, 0}));
  EXPECT_EQ(Batch(), "");
}

// An external file of `n` short documents ("dok 0" ...), separated as LESE
// expects.
std::string ShortDocuments(int n) {
  std::string file;
  for (int i = 0; i < n; ++i) file += (i ? "%%%%%dok " : "dok ") + std::to_string(i);
  return file;
}

// A console that holds what is written, as the terminal's does, until 1000
// bytes wait or a line is read. Each time it lets bytes go it notes whether
// ACCESS.KV0 on the disk already registers every document that the lines
// shown so far confirm.
class HoldingConsole : public Console {
 public:
  HoldingConsole(std::string access_path, std::string input)
      : access_path_(std::move(access_path)), input_(std::move(input)) {}
  void Write(std::string_view bytes) override {
    held_.append(bytes);
    if (held_.size() >= 1000) Flush();
  }
  bool AtEndOfInput() const override { return input_.AtEndOfInput(); }
  void Flush() override {
    if (held_.empty()) return;
    RunBeforeOutput();
    for (size_t at = held_.find(" verarbeitet"); at != std::string::npos;
         at = held_.find(" verarbeitet", at + 1)) {
      ++confirmed_;
    }
    const std::string access = kv::test::ReadFileBytes(access_path_);
    db::AccessRecord header{};
    std::copy_n(access.begin(), std::min(access.size(), header.size()), header.begin());
    if (db::PendingCount(header) < confirmed_) ++unregistered_;
    shown_ += held_;
    held_.clear();
  }
  const std::string& shown() const { return shown_; }
  int unregistered() const { return unregistered_; }
  int confirmed() const { return confirmed_; }

 protected:
  std::string ReadConsoleLine(size_t max_chars, LineUse use) override {
    Flush();
    std::string line = input_.ReadLine(max_chars, use);
    held_ += input_.output();  // the echo
    input_.ClearOutput();
    return line;
  }

 private:
  std::string access_path_;
  StringConsole input_;
  std::string held_, shown_;
  int confirmed_ = 0, unregistered_ = 0;
};

// LESE writes its files out when the screen is to show lines (at the end of
// each file, or sooner when the console lets lines go), not after every
// document: whenever lines reach the screen, the files register every
// document they confirm, and the screen and the files end as with a console
// that shows every line at once.
TEST_F(EntryDialogTest, LeseWritesItsFilesOutBeforeTheScreenShowsWhatTheyHold) {
  MakePreparedDisk();
  WriteExternal("X.TXT", ShortDocuments(150));
  const std::string session = "E\nL X.TXT\nN\nB\nB\n";
  const kv::test::FileTree start = kv::test::TakeTree(dir_.path());
  const std::string at_once = RunMenu(session);
  const kv::test::FileTree files_at_once = kv::test::TakeTree(dir_.path());

  kv::test::PutTree(dir_.path(), start);
  HoldingConsole holding(Host("ACCESS.KV0"), session);
  ResetRunState();
  SetConsole(&holding);
  ClearFaults();
  LogHostChanges(true);
  RunMenuProgram();
  holding.Flush();
  LogHostChanges(false);
  SetConsole(&console_);
  EXPECT_EQ(holding.shown(), at_once);
  EXPECT_EQ(kv::test::TakeTree(dir_.path()), files_at_once);
  EXPECT_EQ(holding.confirmed(), 150);
  EXPECT_EQ(holding.unregistered(), 0);
  const auto& log = HostChangeLog();
  EXPECT_LT(std::count(log.begin(), log.end(), "write ACCESS.KV0"), 150 / 4);
}

// Each file LESE reads is one batch: its texts and the map made durable
// once, then its entries and the header that counts them, whatever the
// number of its documents; the end of the dialog adds DUMMY1.KV0.
TEST_F(EntryDialogTest, LeseMakesEachFileDurableAsOneBatch) {
  MakePreparedDisk();
  for (const char* name : {"X1.TXT", "X2.TXT"}) WriteExternal(name, ShortDocuments(300));
  ClearFaults();
  LogHostChanges(true);
  RunMenu("E\nL X*.TXT\nN\nB\nB\n");
  LogHostChanges(false);
  std::map<std::string, int> syncs;
  for (const std::string& change : HostChangeLog()) {
    if (change.starts_with("fsync ")) ++syncs[change.substr(6)];
  }
  EXPECT_EQ(syncs, (std::map<std::string, int>{
                       {"TERM.KV0", 2}, {"DOC.KV0", 2}, {"ACCESS.KV0", 4}, {"DUMMY1.KV0", 1}}));
  EXPECT_EQ(db::PendingCount(Access(0)), 600);
}

// A LESE that a full disk stops: no line reaches the screen for a document
// that the files do not register, also from lines held when the failure came.
TEST_F(EntryDialogTest, LeseStoppedByAFullDiskShowsOnlyWhatItsFilesRegister) {
  MakePreparedDisk();
  WriteExternal("X.TXT", ShortDocuments(150));
  const std::string session = "E\nL X.TXT\nN\n\nB\nB\n";
  const kv::test::FileTree start = kv::test::TakeTree(dir_.path());
  ClearFaults();
  RunMenu(session);
  const uint32_t writes = StepCount(FileStep::kWrite);
  for (const uint32_t at : {writes / 3, writes / 2, writes * 2 / 3}) {
    SCOPED_TRACE(at);
    kv::test::PutTree(dir_.path(), start);
    HoldingConsole holding(Host("ACCESS.KV0"), session);
    ResetRunState();
    SetConsole(&holding);
    ClearFaults();
    ArmDiskFull(at);
    RunMenuProgram();
    holding.Flush();
    ClearFaults();
    SetConsole(&console_);
    EXPECT_NE(holding.shown().find("Der Datentr\204ger ist voll"), std::string::npos);
    EXPECT_EQ(holding.unregistered(), 0);
    EXPECT_EQ(db::PendingCount(Access(0)), holding.confirmed());
  }
}

// Files from a Linux host: UTF-8 becomes code page 437 (characters without a
// form there transliterated), LF line ends become CR LF; code page 437 text,
// ASCII with CR LF and files that are not valid UTF-8 stay byte for byte. The
// system's own files on the disk (the work file, the stop-word and synonym
// files, the database files) are not documents and are left out, also with a
// pattern that matches them.
TEST_F(EntryDialogTest, LeseTakesHostFilesInTheSystemsFormAndSkipsItsOwnFiles) {
  MakePreparedDisk();
  struct Case {
    const char* file;
    std::string bytes;
    std::string stored;
    bool skipped;
  } cases[] = {
      {"A1.TXT",
       "K\xC3\xA4se f\xC3\xBCr 5 \xE2\x82\xAC\nGr\xC3\xBC\xC3\x9F"
       "e\n",
       "K\204se f\201r 5 EUR\r\nGr\201\341e\r\n", false},
      {"A2.TXT", "K\204se\r\nGr\201\341e\r\n", "K\204se\r\nGr\201\341e\r\n", false},
      {"A3.TXT", "plain\nlines\n", "plain\r\nlines\r\n", false},
      {"A4.TXT", "caf\xE9 \xC3\xBC\r\n", "caf\xE9 \xC3\xBC\r\n", false},  // Latin-1 and UTF-8 mixed
      {"A5.TXT", "mixed\r\nends\n", "mixed\r\nends\n", false},
      {"WORK0.TXT", "work file", "", true},
      {"OLD.KV0", "database file", "", true},
      {"STOPWORD.TXT", "der die das\r\n", "", true},
      {"SYNONYM.TXT", "auto = wagen;\r\n", "", true},
  };
  for (const Case& c : cases) WriteExternal(c.file, c.bytes);
  RunMenu("E\nL *.*\nN\nB\nB\n");
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (!c.skipped) expected.push_back(c.stored);
  }
  uint16_t n = 5;
  for (const std::string& text : expected) {
    EXPECT_EQ(TermText(n), text) << n;
    ++n;
  }
  EXPECT_EQ(db::PendingCount(Access(0)), expected.size());

  // A pattern that matches only the system's own files finds nothing.
  const std::string out = RunMenu("E\nL WORK?.*\nB\nB\n");
  EXPECT_NE(out.find("Datei nicht gefunden"), std::string::npos);
  EXPECT_EQ(db::PendingCount(Access(0)), expected.size());
}

// Files that are neither UTF-8 nor ASCII: German letters at their
// Windows-1252 codes (and none at code page 437's) are converted; anything
// else stays byte for byte. A file with nothing but blanks and line ends
// gives no document. At a terminal, lines 21 to 24 say what was read.
TEST_F(EntryDialogTest, LeseOfWindows1252CodePage437AndBlankFiles) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string stored;  // "" for no document
  } cases[] = {
      {"B1.TXT",
       "Gr\xFC\xDF"
       "e aus K\xF6ln f\xFCr 5 \x80\r\n",
       "Gr\201\341"
       "e aus K\224ln f\201r 5 EUR\r\n"},  // Windows-1252
      {"B2.TXT",
       "\xC4rger\n\xD6l \xDC"
       "ber\n",
       "\216rger\r\n\231l \232"
       "ber\r\n"},  // and LF only
      {"B3.TXT",
       "Gr\201\341"
       "e\r\n",
       "Gr\201\341"
       "e\r\n"},                                             // code page 437
      {"B4.TXT", "\xE4 und \x84\r\n", "\xE4 und \x84\r\n"},  // letters of both: 437
      {"B5.TXT", "\xE4 \x8D\r\n", "\xE4 \x8D\r\n"},          // 0x8D is no Windows-1252 byte: 437
      {"B6.TXT", "", ""},
      {"B7.TXT", " \r\n\n\t \r\n", ""},
      {"B8.TXT", "ascii\r\n", "ascii\r\n"},
  };
  at_terminal_ = true;
  MakePreparedDisk();
  for (const Case& c : cases) WriteExternal(c.file, c.bytes);
  const std::string out = RunMenu("E\nL B*.TXT\nN\nB\nB\n");
  uint16_t n = 5;
  for (const Case& c : cases) {
    if (c.stored.empty()) continue;
    EXPECT_EQ(TermText(n), c.stored) << c.file;
    ++n;
  }
  EXPECT_EQ(db::PendingCount(Access(0)), 6);
  EXPECT_NE(out.find(Clr(21) + Clr(22) + Clr(23) + Clr(24)), std::string::npos);
  EXPECT_NE(out.find(Clr(21) + "6 Dokumente aus 8 Dateien eingelesen, Nummern 5-10" + Clr(22) +
                     "Als Windows-1252 gelesen (kein UTF-8): A:B1.TXT, A:B2.TXT" + Clr(23) +
                     "Byte f\201r Byte als Codepage 437 \201"
                     "bernommen: A:B3.TXT, A:B4.TXT, "
                     "A:B5.TXT" +
                     Clr(24) +
                     "Ohne Text, \201"
                     "bersprungen: A:B6.TXT, A:B7.TXT" +
                     Prompt()),
            std::string::npos)
      << out;

  // In a pipe the screen holds what it always held: no lines after LESE.
  at_terminal_ = false;
  const std::string piped = RunMenu("E\nL B8.TXT\nN\nB\nB\n");
  EXPECT_EQ(piped.find("eingelesen"), std::string::npos);
  EXPECT_EQ(piped.find(Clr(22)), std::string::npos);
}

// The line after LESE: one document, no document, numbers with gaps, and a
// list of names cut to the line.
TEST_F(EntryDialogTest, LeseSummaryLines) {
  at_terminal_ = true;
  MakePreparedDisk();
  WriteExternal("ONE.TXT", "eins");
  std::string out = RunMenu("E\nL ONE.TXT\nN\nB\nB\n");
  EXPECT_NE(out.find(Clr(21) + "1 Dokument aus 1 Datei eingelesen, Nummer 5" + Prompt()),
            std::string::npos);
  WriteExternal("EMPTY.TXT", "");
  out = RunMenu("E\nL EMPTY.TXT\nN\nB\nB\n");
  EXPECT_NE(out.find(Clr(21) + "Kein Dokument aus 1 Datei eingelesen" + Clr(22) +
                     "Ohne Text, \201"
                     "bersprungen: A:EMPTY.TXT" +
                     Prompt()),
            std::string::npos);
  // New numbers follow the last record in use.
  AddIndexedDocument(6, "sechs");
  for (int k = 0; k < 12; ++k) WriteExternal("E" + std::to_string(k) + ".TXT", "");
  WriteExternal("M.TXT", "a%%%%%b%%%%%c");
  out = RunMenu("E\nL ?*.TXT\nN\nB\nB\n");
  EXPECT_NE(out.find("4 Dokumente aus 15 Dateien eingelesen, Nummern 7-10"), std::string::npos)
      << out;
  const size_t skipped = out.find(
      "Ohne Text, \201"
      "bersprungen: A:E0.TXT, ");
  ASSERT_NE(skipped, std::string::npos);
  const std::string line = out.substr(skipped, out.find("\x1b", skipped) - skipped);
  EXPECT_NE(line.find(" weitere"), std::string::npos) << line;
}

TEST_F(EntryDialogTest, LeseWithTheFileNameAsTitleOnAnotherDrive) {
  MakePreparedDisk();
  ::mkdir(dir_.Path("B").c_str(), 0755);
  kv::test::WriteFileBytes(dir_.Path("B/BRIEF.TX"), "eins%%%%%zwei");
  kv::test::WriteFileBytes(dir_.Path("B/ANDERS.TX"), "nicht");
  RunMenu("E\nL b:bri*.*\nja\nB\nB\n");
  EXPECT_EQ(Block("TERM.KV0", 5), TextBlock(1, 0, 5, "BRIEF   .TX \r\neins"));
  EXPECT_EQ(Block("TERM.KV0", 6), TextBlock(1, 0, 6, "BRIEF   .TX \r\nzwei"));
  EXPECT_EQ(db::PendingCount(Access(0)), 2);
}

TEST_F(EntryDialogTest, LeseOfAFileWithoutExtension) {
  MakePreparedDisk();
  WriteExternal("NOEXT", "abc");
  const std::string out = RunMenu("E\nL noext\nJ\nB\nB\n");
  EXPECT_NE(out.find("Datei A:NOEXT   .    wird gelesen\r\n"), std::string::npos);
  EXPECT_EQ(TermText(5), "NOEXT   .   \r\nabc");
}

TEST_F(EntryDialogTest, LeseFindsNothing) {
  MakePreparedDisk();
  WriteExternal("AX.TXT", "a");
  WriteExternal("ABCDEFGH.TXT", "b");
  WriteExternal("ABCDEFGH", "c");
  // A name part counts with its final "*": more than 8 (extension: 3)
  // characters match no file, even though the rest would fit the field.
  for (const char* typed : {"L *X.TXT", "L Q:AX.TXT", "L A:AXXXXXXXXX.TXT", "L AB:AX.TXT",
                            "L ABCDEFGH*.TXT", "L ABCDEFGH*", "L AX.TXT*"}) {
    const std::string out = RunMenu("E\n" + std::string(typed) + "\nB\nB\n");
    EXPECT_NE(out.find(Echo(typed) + Clr(20) + Clr(20) + Message("Datei nicht gefunden")),
              std::string::npos)
        << typed;
  }
  EXPECT_EQ(db::PendingCount(Access(0)), 0);
  // At 8 and 3 characters with the "*" the patterns still find their files.
  RunMenu("E\nL ABCDEFG*.TX*\nN\nL AX*.T*\nN\nB\nB\n");
  EXPECT_EQ(db::PendingCount(Access(0)), 2);
}

// A link in the drive's folder is no file: LESE of its name finds nothing,
// a pattern passes over it, and the file outside it points to is not read.
TEST_F(EntryDialogTest, LeseFollowsNoLink) {
  MakePreparedDisk();
  const std::string outside = dir_.Path("outside.txt");
  kv::test::WriteFileBytes(outside, "geheim");
  ASSERT_EQ(::symlink(outside.c_str(), Host("LINK.TXT").c_str()), 0);
  const std::string out = RunMenu("E\nL A:LINK.TXT\nL *.TXT\nB\nB\n");
  EXPECT_NE(out.find(Echo("L A:LINK.TXT") + Clr(20) + Clr(20) + Message("Datei nicht gefunden")),
            std::string::npos);
  EXPECT_NE(out.find(Echo("L *.TXT") + Clr(20) + Clr(20) + Message("Datei nicht gefunden")),
            std::string::npos);
  EXPECT_EQ(db::PendingCount(Access(0)), 0);
  EXPECT_EQ(out.find("geheim"), std::string::npos);
}

// Two long names that share their first six characters: LESE reads each by
// its alias and both by a pattern, with the alias as the title.
TEST_F(EntryDialogTest, LeseOfLongNamesByTheirAliases) {
  MakePreparedDisk();
  WriteExternal("urlaubsnotizen.txt", "Notizen");
  WriteExternal("urlaub_mallorca.txt", "Mallorca");
  const std::string out =
      RunMenu("E\nL urlaub~2.txt\nJ\nL A:URLAUB~1.TXT\nJ\nL URLAUB*.*\nJ\nB\nB\n");
  EXPECT_NE(out.find("Datei A:URLAUB~2.TXT wird gelesen\r\n"), std::string::npos);
  // The title from the file name is the long name.
  const char* texts[] = {"urlaubsnotizen.txt\r\nNotizen", "urlaub_mallorca.txt\r\nMallorca",
                         "urlaub_mallorca.txt\r\nMallorca", "urlaubsnotizen.txt\r\nNotizen"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(TermText(5 + k), texts[k]) << k;
  EXPECT_EQ(db::PendingCount(Access(0)), 4);
}

// A file named as it is on the host: in full, in double quotes, with
// blanks, in other letter case when only one file fits, or by its alias.
TEST_F(EntryDialogTest, LeseByLongNameQuotedNameOrAlias) {
  const std::string long_name(80, 'n');
  const std::pair<std::string, std::string> files[] = {
      {"urlaubsnotizen im sommer.txt", "Sommer"},  // URLAUB~1.TXT
      {"urlaubsnotizen.txt", "Notizen"},           // URLAUB~2.TXT
      {"Reise Plan.txt", "gross"},
      {"reise plan.txt", "klein"},
      {"\xC3\x9C"
       "bersicht 2024.txt",
       "Umlaut"},  // UTF-8 "Übersicht 2024.txt"
      {long_name + ".txt", "lang"},
  };
  struct Case {
    std::string typed;
    std::string text;  // of the document read; "" when the file is not found
    std::string title;
  } cases[] = {
      {"L urlaubsnotizen im sommer.txt", "Sommer", "urlaubsnotizen im sommer.txt"},
      {"l \"urlaubsnotizen im sommer.txt\"", "Sommer", "urlaubsnotizen im sommer.txt"},
      {"LESE  Urlaubsnotizen  im Sommer.TXT", "Sommer", "urlaubsnotizen im sommer.txt"},
      {"L URLAUBSNOTIZEN.TXT", "Notizen", "urlaubsnotizen.txt"},
      {"L a:urlaubsnotizen.txt", "Notizen", "urlaubsnotizen.txt"},
      {"L URLAUB~2.TXT", "Notizen", "urlaubsnotizen.txt"},
      {"L \"URLAUB~1.TXT\"", "Sommer", "urlaubsnotizen im sommer.txt"},
      {"L reise plan.txt", "klein", "reise plan.txt"},
      {"L Reise Plan.txt", "gross", "Reise Plan.txt"},
      {"L REISE PLAN.TXT", "", ""},  // two files fit
      {"L \232"
       "bersicht 2024.txt",
       "Umlaut",
       "\232"
       "bersicht 2024.txt"},  // typed in code page 437
      {"L \201"
       "bersicht 2024.TXT",
       "Umlaut",
       "\232"
       "bersicht 2024.txt"},
      {"L NNNNNN~1.TXT", "lang", long_name.substr(0, 70)},  // the title cut to 70
      {"L \"nicht da.txt\"", "", ""},
      {"L B:urlaubsnotizen.txt", "", ""},  // another drive: not there
  };
  for (const Case& c : cases) {
    for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0"}) {
      std::remove(Host(f).c_str());
    }
    MakePreparedDisk();
    for (const auto& [name, text] : files) WriteExternal(name, text);
    const std::string out = RunMenu("E\n" + c.typed + "\nJ\nB\nB\n");
    if (c.text.empty()) {
      EXPECT_NE(out.find("Datei nicht gefunden"), std::string::npos) << c.typed;
      EXPECT_EQ(db::PendingCount(Access(0)), 0) << c.typed;
      continue;
    }
    EXPECT_EQ(db::PendingCount(Access(0)), 1) << c.typed;
    EXPECT_EQ(TermText(5), c.title + "\r\n" + c.text) << c.typed;
  }
}

TEST_F(EntryDialogTest, LeseHeaderBytesAndAnEmptySeparator) {
  struct Case {
    const char* separator;
    uint16_t skip;
    const char* file;
    std::vector<std::string> texts;
  } cases[] = {
      {"%%%%%", 2, "HHeins%%%%%HHzwei", {"HHeins", "HHzwei"}},
      {"", 0, "eins%%%%%zwei", {"eins%%%%%zwei"}},
      {"//", 0, "a/b//c/", {"a/b", "c/"}},
  };
  for (const Case& c : cases) {
    Configuration config = MarkedConfiguration();
    config.SetString(kSeparatorAt, 6, c.separator);
    config.image[kHeaderSkipAt] = static_cast<uint8_t>(c.skip);
    kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), kv::test::ConfigBytes(config));
    MakePreparedDisk();
    WriteExternal("X.TXT", c.file);
    RunMenu("E\nL X.TXT\nN\nB\nB\n");
    EXPECT_EQ(db::PendingCount(Access(0)), c.texts.size()) << c.file;
    for (size_t k = 0; k < c.texts.size(); ++k) {
      EXPECT_EQ(TermText(static_cast<uint32_t>(5 + k)), c.texts[k]) << c.file;
    }
  }
}

// A separator may run on from one 128-byte record into the next.
TEST_F(EntryDialogTest, LeseSeparatorAcrossARecordBoundary) {
  MakePreparedDisk();
  const std::string first(125, 'a');
  WriteExternal("X.TXT", first + "%%%%%zwei");
  RunMenu("E\nL X.TXT\nN\nB\nB\n");
  EXPECT_EQ(TermText(6), "zwei");
  const db::Block b = Block("TERM.KV0", 5);
  EXPECT_EQ(std::string(db::BlockText(b).begin(), db::BlockText(b).begin() + 126), first + "\x1a");
}

TEST_F(EntryDialogTest, PendingEntry65StartsAccessRecord2) {
  MakePreparedDisk();
  db::AccessRecord junk{};
  junk.fill(0xEE);
  PutAccess(2, junk);
  std::string file;
  for (int k = 0; k < 65; ++k) file += k ? "%%%%%d" : "d";
  WriteExternal("X.TXT", file);
  RunMenu("E\nL X.TXT\nN\nB\nB\n");
  EXPECT_EQ(db::PendingCount(Access(0)), 65);
  EXPECT_EQ(PendingBytes(Access(1), 64), Bytes({68, 0, 68, 0, 64, 0, 'A', 'U'}));
  const db::AccessRecord r2 = Access(2);
  EXPECT_EQ(PendingBytes(r2, 65), Bytes({69, 0, 69, 0, 65, 0, 'A', 'U'}));
  EXPECT_TRUE(std::all_of(r2.begin() + 8, r2.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(EntryDialogTest, LongTextsMakeChainsAndCopyBlocksToDummy) {
  Configuration config = MarkedConfiguration();
  config.SetString(kSeparatorAt, 6, "");
  kv::test::WriteFileBytes(dir_.Path("KVSYS.COM"), kv::test::ConfigBytes(config));
  MakePreparedDisk();

  // 248 characters: 247 + 1.
  WriteExternal("A.TXT", std::string(248, 'a'));
  RunMenu("E\nL A.TXT\nN\nB\nB\n");
  EXPECT_EQ(Block("TERM.KV0", 5), TextBlock(1, 6, 5, std::string(247, 'a')));
  EXPECT_EQ(Block("TERM.KV0", 6), TextBlock(2, 0, 5, "a"));
  EXPECT_EQ(Block("DUMMY1.KV0", 5), db::Block{});
  EXPECT_EQ(Block("DUMMY1.KV0", 6), Block("TERM.KV0", 6));

  // Records 61 to 64: record 63 and the last one go to DUMMY1.KV0 as well.
  db::AccessRecord header = Access(0);
  db::SetTermLast(header, 60);
  PutAccess(0, header);
  std::remove(Host("A.TXT").c_str());
  WriteExternal("B.TXT", std::string(4 * 247, 'b'));
  RunMenu("E\nL B.TXT\nN\nB\nB\n");
  for (uint32_t r = 61; r <= 64; ++r) {
    EXPECT_EQ(Block("TERM.KV0", r), TextBlock(static_cast<uint16_t>(r - 60), r < 64 ? r + 1 : 0, 6,
                                              std::string(247, 'b')))
        << r;
    const bool copied = r == 63 || r == 64;
    EXPECT_EQ(Block("DUMMY1.KV0", r), copied ? Block("TERM.KV0", r) : db::Block{}) << r;
  }
  EXPECT_EQ(db::TermLast(Access(0)), 64);
}

// ---- Failing file steps during entry ---------------------------------------------------

const std::string kErrorPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN";

// The texts of the registered documents, in the order of the pending list.
// Every entry must be complete: status "A", its serial, and a chain from its
// first TERM.KV0 record owned by its document, sequence numbers counting up
// (and with `dummy_too` the last block also in DUMMY1.KV0, which is written
// after the ACCESS records).
class EntryFaultTest : public EntryDialogTest {
 protected:
  std::vector<std::string> RegisteredTexts(const std::string& context,
                                           bool dummy_too = false) const {
    std::vector<std::string> texts;
    const db::AccessRecord header = Access(0);
    for (uint16_t k = 1; k <= db::PendingCount(header); ++k) {
      const db::PendingLocation at = db::LocatePending(k);
      const db::PendingEntry e = db::DecodePendingEntry(Access(at.record), at.offset);
      EXPECT_EQ(e.serial, k) << context;
      EXPECT_EQ(e.status, db::kStatusNew) << context;
      EXPECT_EQ(e.marker, db::kPendingMarker) << context;
      EXPECT_LE(e.document, db::DocLast(header)) << context;
      std::string text;
      uint32_t r = e.term_record;
      for (uint16_t seq = 1; r != 0 && seq < 100; ++seq) {
        const db::Block b = Block("TERM.KV0", r);
        const db::BlockHeader h = db::DecodeBlockHeader(b);
        EXPECT_EQ(h.sequence, seq) << context << " record " << r;
        EXPECT_EQ(h.owner, e.document) << context << " record " << r;
        EXPECT_LE(r, db::TermLast(header)) << context;
        if (dummy_too && h.next == 0) {
          EXPECT_EQ(Block("DUMMY1.KV0", r), b) << context << " record " << r;
        }
        text.append(db::BlockText(b).begin(), db::BlockText(b).end());
        r = h.next;
      }
      texts.push_back(text.substr(0, text.find('\x1a')));
    }
    return texts;
  }
};

// SCHREIB (also with TERM.KV0 or DUMMY1.KV0 missing), KOPIE and LESE, every
// open, create, read, write and close failed in turn. Each failure in the
// dialog gives the uniform report and the error flag, and nothing runs after
// it: no further prompt, file or document, and an empty KV0.BAT. On the disk
// every registered entry is complete; with none registered the ACCESS header
// and the records of DOC.KV0 in use are as they were (a record taken behind
// them stays a free block, and an entry slot beyond the count is no entry).
TEST_F(EntryFaultTest, EveryFailedStepOfAnEntryIsReported) {
  const std::string lese_first = "eins%%%%%" + std::string(300, 'z');
  struct Scenario {
    const char* name;
    const char* missing;  // database file removed before the run
    bool indexed;         // document 5 indexed, for KOPIE
    std::string input;
    std::vector<std::string> texts;  // of a run without a fault
    bool creates;                    // the dialog creates a file
  } scenarios[] = {
      {"SCHREIB", nullptr, false, "E\nS\nT\n\n", {"T\r\n"}, false},
      {"SCHREIB without TERM.KV0", "TERM.KV0", false, "E\nS\nT\n\n", {"T\r\n"}, true},
      {"SCHREIB without DUMMY1.KV0", "DUMMY1.KV0", false, "E\nS\nT\n\n", {"T\r\n"}, true},
      {"KOPIE", nullptr, true, "E\nK 5\nT\n\n", {"T\r\n"}, true},
      {"LESE",
       nullptr,
       false,
       "E\nL X*.*\nN\nB\nB\n",
       {"eins", std::string(300, 'z'), "drei"},
       false},
  };
  for (const Scenario& sc : scenarios) {
    auto setup = [&] {
      for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0", "WORK0.TXT"}) {
        std::remove(Host(f).c_str());
      }
      MakePreparedDisk();
      if (sc.indexed) AddIndexedDocument(5, "Alt\r\n" + std::string(300, 'k'));
      if (sc.missing) std::remove(Host(sc.missing).c_str());
      WriteExternal("X1.TXT", lese_first);
      WriteExternal("X2.TXT", "drei");
      ClearFaults();
    };
    setup();
    RunMenu(sc.input);
    ASSERT_EQ(RegisteredTexts(sc.name, true), sc.texts) << sc.name;
    const uint32_t counts[] = {StepCount(FileStep::kOpen), StepCount(FileStep::kCreate),
                               StepCount(FileStep::kRead), StepCount(FileStep::kWrite),
                               StepCount(FileStep::kClose)};
    const FileStep steps[] = {FileStep::kOpen, FileStep::kCreate, FileStep::kRead, FileStep::kWrite,
                              FileStep::kClose};
    for (size_t s = 0; s < 5; ++s) {
      const FileStep step = steps[s];
      uint32_t failed_in_dialog = 0;
      for (uint32_t n = 1; n <= counts[s]; ++n) {
        setup();
        const std::string doc_before = FileBytes("DOC.KV0");
        const db::AccessRecord header_before = Access(0);
        const Result code = step == FileStep::kRead    ? kReadFailed
                            : step == FileStep::kWrite ? kWriteFailed
                                                       : kFailed;
        ArmFault(step, n, code);
        const std::string out = RunMenu(sc.input + "\n\n\n");
        // Only the steps after the dialog screen are the dialog's (the start-up
        // and the configuration come before, the batch file after).
        const size_t dialog = out.find(DialogScreen());
        const size_t report = out.find("\r\n" + kErrorPause);
        if (!ErrorFlag() || dialog == std::string::npos || report < dialog ||
            out.find("KV0.BAT") != std::string::npos) {
          continue;
        }
        ++failed_in_dialog;
        const std::string context =
            std::string(sc.name) + " step " + std::to_string(s) + " n " + std::to_string(n);
        ASSERT_NE(report, std::string::npos) << context;
        const std::string after = out.substr(report);
        for (const char* later :
             {"Befehl eingeben", "wird gelesen", "verarbeitet", "Das neue Dokument"}) {
          EXPECT_EQ(after.find(later), std::string::npos) << context << ": " << later;
        }
        // The report's wait takes the next typed line; then only the end.
        std::string tail = after.substr(2 + kErrorPause.size());
        tail = tail.substr(std::min(tail.size(), tail.find("\r\n") + 2));
        EXPECT_TRUE(tail == "<X>" || tail == Clr(21) + "<X>") << context << "\n"
                                                              << ::testing::PrintToString(after);
        EXPECT_EQ(Batch(), "") << context;

        const std::vector<std::string> texts = RegisteredTexts(context);
        ASSERT_LE(texts.size(), sc.texts.size()) << context;
        EXPECT_TRUE(std::equal(texts.begin(), texts.end(), sc.texts.begin())) << context;
        if (texts.empty()) {
          EXPECT_EQ(Access(0), header_before) << context;
          const std::string doc = FileBytes("DOC.KV0");
          ASSERT_GE(doc.size(), doc_before.size()) << context;
          EXPECT_EQ(doc.substr(0, doc_before.size()), doc_before) << context;
          for (uint32_t r = static_cast<uint32_t>(doc_before.size() / 256); r < doc.size() / 256;
               ++r) {
            EXPECT_EQ(Block("DOC.KV0", r), db::FreeBlock()) << context << " record " << r;
          }
        }
      }
      if (step != FileStep::kCreate || sc.creates) {
        EXPECT_GT(failed_in_dialog, 0u) << sc.name << " step " << s;
      }
    }
  }
}

// A database file missing at SCHREIB, or KOPIE's work file, that cannot be
// created: the open report for it, and nothing registered.
TEST_F(EntryFaultTest, FailedCreationInTheDialog) {
  struct Case {
    const char* missing;
    const char* typed;
    const char* file;
  } cases[] = {
      {"TERM.KV0", "S", "A:TERM.KV0"},
      {"DUMMY1.KV0", "S", "A:DUMMY1.KV0"},
      {nullptr, "K 5", "A:WORK0.TXT"},
  };
  for (const Case& c : cases) {
    for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0", "WORK0.TXT"}) {
      std::remove(Host(f).c_str());
    }
    MakePreparedDisk();
    AddIndexedDocument(5, "Alt\r\n");
    if (c.missing) std::remove(Host(c.missing).c_str());
    const std::string doc = FileBytes("DOC.KV0");
    const std::string access = FileBytes("ACCESS.KV0");
    ClearFaults();
    ArmFault(FileStep::kCreate, 1, kFailed);
    const std::string out = RunMenu("E\n" + std::string(c.typed) + "\nT\n\n\n");
    EXPECT_TRUE(out.ends_with(Echo(c.typed) + Clr(20) + "Fehler beim \231ffnen der Datei: " +
                              c.file + " 255\r\n" + kErrorPause + Echo("T") + "<X>"))
        << c.file;
    EXPECT_TRUE(ErrorFlag()) << c.file;
    EXPECT_EQ(Batch(), "") << c.file;
    EXPECT_EQ(FileBytes("DOC.KV0"), doc) << c.file;
    EXPECT_EQ(FileBytes("ACCESS.KV0"), access) << c.file;
    EXPECT_FALSE(Exists(c.file + 2)) << c.file;
  }
}

// LESE reads an external file up to the record holding its first 0x1A or a
// read past its end; that read is the end of the text and no error. Any
// other failing read of the file is reported before anything of it is
// registered.
TEST_F(EntryFaultTest, LeseReportsAReadErrorButNotTheEndOfTheFile) {
  const std::string z300(300, 'z');
  const std::string x = "eins%%%%%" + z300;  // records 0 to 2, record 2 ends in 0x1A
  // The reads of X.TXT, found by the file named in the report.
  std::vector<uint32_t> x_reads;
  for (uint32_t n = 1; n < 100; ++n) {
    MakePreparedDisk();
    WriteExternal("X.TXT", x);
    WriteExternal("Y.TXT", "drei");
    ClearFaults();
    ArmFault(FileStep::kRead, n, kReadFailed);
    const std::string out = RunMenu("E\nL ?.TXT\nN\nB\nB\n\n");
    if (!ErrorFlag()) break;  // past the last read
    if (out.find("Schreib/Lesefehler auf Datei: A:X       .TXT   2\r\n") != std::string::npos) {
      x_reads.push_back(n);
    }
  }
  ASSERT_EQ(x_reads.size(), 3u);

  struct Case {
    size_t read;  // of X.TXT, from 0
    Result code;
    std::vector<std::string> texts;
  } cases[] = {
      {0, kReadFailed, {}},
      {1, kReadFailed, {}},
      {2, kReadFailed, {}},       // "eins" is whole, but the file is not
      {0, kEndOfFile, {"drei"}},  // an empty file gives no document
      {1, kEndOfFile, {"eins", std::string(119, 'z'), "drei"}},
      {2, kEndOfFile, {"eins", std::string(247, 'z'), "drei"}},
  };
  for (const Case& c : cases) {
    const std::string context = std::to_string(c.read) + " code " + std::to_string(c.code);
    for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0"}) {
      std::remove(Host(f).c_str());
    }
    MakePreparedDisk();
    ClearFaults();
    ArmFault(FileStep::kRead, x_reads[c.read], c.code);
    const std::string out = RunMenu("E\nL ?.TXT\nN\nB\nB\n\n");
    EXPECT_EQ(RegisteredTexts(context), c.texts) << context;
    if (c.code == kEndOfFile) {
      EXPECT_FALSE(ErrorFlag()) << context;
      EXPECT_EQ(out.find(kErrorPause), std::string::npos) << context;
      continue;
    }
    EXPECT_TRUE(ErrorFlag()) << context;
    EXPECT_EQ(Batch(), "") << context;
    EXPECT_TRUE(out.ends_with("Schreib/Lesefehler auf Datei: A:X       .TXT   2\r\n" + kErrorPause +
                              Echo("B") + "<X>"))
        << context;
    EXPECT_EQ(out.find("Datei A:Y"), std::string::npos) << context;
  }
}

TEST_F(EntryDialogTest, AccessFileThatCannotBeOpenedAtRegistration) {
  MakePreparedDisk();
  // Opens: KVSYS.COM, ACCESS.KV0 at start, DOC.KV0, TERM.KV0, DUMMY1.KV0, ACCESS.KV0.
  ArmFault(FileStep::kOpen, 6, kFailed);
  const std::string out = RunMenu("E\nS\nT\n\n");
  EXPECT_TRUE(out.ends_with(TitleDialog("T") +
                            "Fehler beim \231ffnen der Datei: A:ACCESS.KV0 255\r\n"
                            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN" +
                            Echo("") + "<X>"));
  EXPECT_EQ(Batch(), "");
  EXPECT_EQ(Access(0), db::PreparedAccessHeader());
  EXPECT_EQ(Block("DOC.KV0", 4), db::EmptyDirectory());
  EXPECT_EQ(FileBytes("DOC.KV0").size(), 5u * 256);
}

}  // namespace
}  // namespace kv::test
