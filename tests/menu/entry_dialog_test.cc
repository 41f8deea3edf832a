// EINGABE: SCHREIB, KOPIE, LESE, and the registration of new documents.
#include <sys/stat.h>

#include <cstdio>

#include "common/error_flag.h"
#include "menu/help_texts.h"
#include "platform/fault.h"
#include "tests/menu/menu_fixture.h"

namespace kv::testing {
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
  MakePreparedDisk();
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
  MakePreparedDisk();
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
  for (const char* typed : {"L *X.TXT", "L Q:AX.TXT", "L A:AXXXXXXXXX.TXT", "L AB:AX.TXT"}) {
    const std::string out = RunMenu("E\n" + std::string(typed) + "\nB\nB\n");
    EXPECT_NE(out.find(Echo(typed) + Clr(20) + Clr(20) + Message("Datei nicht gefunden")),
              std::string::npos)
        << typed;
  }
  EXPECT_EQ(db::PendingCount(Access(0)), 0);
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

// ---- Failing file steps during registration ------------------------------------------

// Every read, write, open and close of a SCHREIB, failed in turn: the uniform
// report, the error flag, an empty KV0.BAT, and either nothing registered or
// the whole title chain in place.
TEST_F(EntryDialogTest, EveryFailedStepOfSchreibIsReported) {
  for (FileStep step :
       {FileStep::kOpen, FileStep::kCreate, FileStep::kRead, FileStep::kWrite, FileStep::kClose}) {
    MakePreparedDisk();
    ClearFaults();
    RunMenu("E\nS\nT\n\n");
    const uint32_t steps = StepCount(step);
    uint32_t failed_in_dialog = 0;
    for (uint32_t n = 1; n <= steps; ++n) {
      for (const char* f : {"DOC.KV0", "ACCESS.KV0", "TERM.KV0", "DUMMY1.KV0"}) {
        std::remove(Host(f).c_str());
      }
      MakePreparedDisk();
      ClearFaults();
      ArmFault(step, n,
               step == FileStep::kOpen || step == FileStep::kCreate || step == FileStep::kClose
                   ? kFailed
                   : kWriteFailed);
      const std::string out = RunMenu("E\nS\nT\n\n\n\n");
      if (!ErrorFlag() || out.find("KV0.BAT") != std::string::npos ||
          out.find("KVSYS.COM") != std::string::npos) {
        continue;
      }
      ++failed_in_dialog;
      EXPECT_NE(out.find("\r\nNotieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN"),
                std::string::npos)
          << static_cast<int>(step) << " " << n;
      EXPECT_EQ(Batch(), "") << static_cast<int>(step) << " " << n;
      const db::AccessRecord header = Access(0);
      if (db::PendingCount(header) != 0) {
        EXPECT_EQ(Block("TERM.KV0", 5), TextBlock(1, 0, 5, "T\r\n"))
            << static_cast<int>(step) << " " << n;
      }
    }
    if (step != FileStep::kCreate) {
      EXPECT_GT(failed_in_dialog, 0u) << static_cast<int>(step);
    }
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
}  // namespace kv::testing
