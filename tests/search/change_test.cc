// VERaendern (work file out, refusals, copy back) and LOESCHEN.
#include "search/change.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "platform/fault.h"
#include "search/search_program.h"
#include "search/session.h"
#include "tests/search/display_fixture.h"

extern char** environ;

namespace kv::test {
namespace {

constexpr std::string_view kWorkFile = "WORK0.TXT";

// Rounds the text up to whole records with end marks: 19 bytes at 128 per record become 128. A
// text that already fills its records, or is empty, gets no mark.
std::string Filled(std::string text, size_t record) {
  text.resize((text.size() + record - 1) / record * record, '\x1a');
  return text;
}

// Gives the whole text area of a block, its padding of end marks included, so expected strings
// have to spell the padding out.
std::string TextOf(const db::Block& b) {
  const auto t = db::BlockText(b);
  return std::string(t.begin(), t.end());
}

// Runs the commands straight on a session over a hand-laid database, without the command loop.
// Documents start at 5 because the fixture uses DOC records 0 to 4 itself.
class ChangeTest : public ::testing::Test {
 protected:
  ChangeTest() {
    // Each text fits one block, so document number and DOC record coincide and 7 is the last
    // record.
    db_.AddIndexed(5, Lines({"Erstes", "Text eins"}));
    db_.AddIndexed(6, Lines({"Zweites"}));
    db_.AddIndexed(7, Lines({"Drittes"}));
    // The commands without a number work on this list, with the resume position at its start.
    db_.SetSelection({5, 6, 7});
  }

  // Returns the document handed out, or 0 when the command refuses or fails. The output is cleared
  // first, so that Output() afterwards holds this command's text alone.
  uint16_t Change(uint8_t code, std::string_view argument = "") {
    db_.SetCommand(code, argument);
    db_.ClearOutput();
    return CommandChange(db_.session());
  }

  // The answer has to be queued before the command runs, since the command asks for it; it then
  // shows up in the output behind the question.
  void Delete(uint8_t code, std::string_view answer, std::string_view argument = "") {
    db_.SetCommand(code, argument);
    db_.ClearOutput();
    db_.Input(std::string(answer) + "\n");
    CommandDelete(db_.session());
  }

  // Station row 0 as VERaendern leaves it, and a work file.
  void OutForChange(uint16_t document, std::string_view work) {
    db::AccessRecord h = db_.AccessHeader();
    db::SetStationRow(h, 0, db::StationRow{document, 0, db::kStationChangedDocument});
    // Goes to record 0 of the file directly; the header copy in the session's disk object is not
    // changed here.
    db_.session().disk.access().Write(0, h);
    db_.WriteDriveFile(kWorkFile, work);
  }

  SessionDatabase db_;
};

TEST_F(ChangeTest, WorkFileHoldsTheTextAndTheRowIsSet) {
  EXPECT_EQ(Change(kCodeChange), 5);  // the resume position: first of the selection
  EXPECT_EQ(db_.session().command.code, kCodeChange);
  // The row of station 0 marks document 5 as out for change, which is what the later copy back
  // goes by.
  EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0),
            (db::StationRow{5, 0, db::kStationChangedDocument}));
  db_.CloseFiles();
  // The two lines are 8 and 11 bytes with their line ends, so 19 bytes are filled to one record of
  // 128.
  EXPECT_EQ(db_.DriveFile(kWorkFile), Filled(Lines({"Erstes", "Text eins"}), 128));
  EXPECT_EQ(db_.Output(), "");
}

TEST_F(ChangeTest, WorkFileOfChangedTextOverBlocks) {
  // 256 bytes over two TERM blocks fill two records without an end mark.
  const std::string text = "Neu\r\n" + std::string(249, 'n') + "\r\n";
  // 5 + 249 + 2 bytes. A TERM block takes 247 of them, so the text is cut into 247 and 9, and the
  // work file has to join them again.
  ASSERT_EQ(text.size(), 256u);
  // The entry points at the first TERM record of the new text. The command must therefore write
  // this text and not "Zweites", which still stands in DOC.
  db_.AddPending(6, db_.AddTermText(6, text), 'C');
  EXPECT_EQ(Change(kCodeChangeNumber, "6"), 6);
  db_.CloseFiles();
  EXPECT_EQ(db_.DriveFile(kWorkFile), text);
}

// Every refusal looks the same from outside: result 0, the command turned into kCodeIgnored, no
// document in the row of station 0 and no work file. Only the message tells them apart.
TEST_F(ChangeTest, Refusals) {
  db::AccessRecord h = db_.AccessHeader();
  // A document another station has out may not be changed here at the same time.
  db::SetStationRow(h, 3, db::StationRow{6, 0, db::kStationChangedDocument});
  db_.session().disk.access().Write(0, h);

  struct Case {
    uint8_t code;
    const char* argument;
    // Byte offset into the selection's list. Three documents of two bytes each end at 6, so 6
    // means that the list is used up, and 0 starts at document 5.
    uint16_t resume_offset;
    const char* output;
  };
  const Case cases[] = {
      {kCodeChangeNumber, "6", 0, "Dokument 6\r\n"},  // out at station 3
      {kCodeChangeNumber, "4", 0, "Dokument nicht gefunden\r\n"},
      {kCodeChangeNumber, "8", 0, "Dokument nicht gefunden\r\n"},
      {kCodeChangeNumber, "X", 0, "Unbekannter Wert\r\nDokument nicht gefunden\r\n"},
      {kCodeChange, "", 6,
       "Keine Dokumente mehr. Das letzte wurde angezeigt\r\nDokument nicht gefunden\r\n"},
  };
  for (const Case& c : cases) {
    // Set anew in each case, so that no case depends on where the one before left the position.
    db_.session().record.resume_offset = c.resume_offset;
    EXPECT_EQ(Change(c.code, c.argument), 0) << c.argument;
    EXPECT_EQ(db_.Output(), c.output) << c.argument;
    EXPECT_EQ(db_.session().command.code, kCodeIgnored);
    EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0).document, 0);
  }
  // A refusal is an answer to the user and no file error, so the flag stays clear.
  EXPECT_FALSE(ErrorFlag());
  EXPECT_FALSE(FileExistsOnHost(db_.dir().Path("A/WORK0.TXT")));
}

TEST_F(ChangeTest, FailingWorkFileIsReported) {
  // The count starts at the arming, so the next file created is the one that fails.
  ArmFault(FileStep::kCreate, 1, kFailed);
  // The empty line answers the request to press RETURN that ends the error report.
  db_.Input("\n");
  EXPECT_EQ(Change(kCodeChangeNumber, "5"), 0);
  EXPECT_TRUE(ErrorFlag());
  // The console text is in code page 437: \231 is Ö and \201 is ü. The number at the end of the
  // first line is the result code, here kFailed, set to a width of three.
  EXPECT_EQ(db_.Output(),
            "Fehler beim \231ffnen der Datei: A:WORK0.TXT 255\r\n"
            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n");
}

// A work file that is a link to a file outside: VERaendern cannot write
// the document through it, and reports the work file.
TEST_F(ChangeTest, AWorkFileLinkIsNotWrittenThrough) {
  const std::string outside = db_.dir().Path("outside.txt");
  WriteFileBytes(outside, "fremd");
  // The link has to stand before the command runs, so that the name of the work file is already
  // taken.
  ASSERT_EQ(::symlink(outside.c_str(), db_.dir().Path("A/WORK0.TXT").c_str()), 0);
  db_.Input("\n");
  EXPECT_EQ(Change(kCodeChangeNumber, "5"), 0);
  EXPECT_NE(db_.Output().find("Fehler beim \231ffnen der Datei: A:WORK0.TXT 255"),
            std::string::npos);
  // The message alone would not prove that the target was left as it was, so its bytes are
  // compared too.
  EXPECT_EQ(ReadFileBytes(outside), "fremd");
}

TEST_F(ChangeTest, FailingWorkFileWriteIsReported) {
  db_.Input("\n");
  // That order also shows that the station row is on disk before any text goes into the work file.
  ArmFault(FileStep::kWrite, 2, kWriteFailed);  // the first is the ACCESS header
  EXPECT_EQ(Change(kCodeChangeNumber, "5"), 0);
  EXPECT_TRUE(ErrorFlag());
  // The 3 is kWriteFailed, padded to the same width of three as the 255 of a failed create.
  EXPECT_NE(db_.Output().find("Schreib/Lesefehler auf Datei: A:WORK0.TXT   3"), std::string::npos);
}

TEST_F(ChangeTest, CopyBackWritesANewChainAndAPendingEntry) {
  const std::string text = "Ge\204ndert\r\n" + std::string(590, 'z');
  // 10 bytes for the first line and 590 after it: enough for two full blocks of 247 and a third
  // with 106.
  ASSERT_EQ(text.size(), 600u);
  // The end marks are not part of the text; the third block is padded with the same byte, so they
  // leave no trace there.
  OutForChange(5, text + "\x1a\x1a");
  CopyBackWorkFile(db_.session());
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(db_.Output(), "");

  const db::AccessRecord h = db_.AccessHeader();
  EXPECT_EQ(db::TermLast(h), 7);  // three blocks after record 4
  EXPECT_EQ(db::PendingCount(h), 1);
  // The copy back takes the document out of the row but leaves the state value, so a row counts as
  // free by its document 0.
  EXPECT_EQ(db::GetStationRow(h, 0), (db::StationRow{0, 0, db::kStationChangedDocument}));
  // Document 5, its text from TERM record 5 on, entry number 1, changed.
  EXPECT_EQ(db_.Pending(1), (db::PendingEntry{5, 5, 1, 'C', 'U'}));
  // Each block names the record of the next one, and 0 ends the chain.
  const uint16_t next[] = {6, 7, 0};
  for (uint16_t i = 0; i < 3; ++i) {
    const db::Block b = db_.TermRecord(5 + i);
    EXPECT_EQ(db::DecodeBlockHeader(b), db::TextBlockHeader(i + 1, next[i], 5));
    // The third block holds the bytes from 494 on, 106 of them, and 141 end marks to reach 247.
    EXPECT_EQ(TextOf(b),
              i < 2 ? text.substr(247 * i, 247) : text.substr(494) + std::string(141, '\x1a'));
  }
  // DUMMY1.KV0 must carry the same block under the same record number as TERM.KV0.
  EXPECT_EQ(db_.Dummy1Record(7), db_.TermRecord(7));

  // A second change: a new chain, the same entry pointing at it.
  db::AccessRecord again = db_.AccessHeader();
  // The first copy back emptied the row; without a document in it the second one would take
  // nothing back.
  db::SetStationRow(again, 0, db::StationRow{5, 0, db::kStationChangedDocument});
  db_.session().disk.access().Write(0, again);
  db_.WriteDriveFile(kWorkFile, "");  // empty: one block of end marks
  CopyBackWorkFile(db_.session());
  // The new block goes after the old chain in records 5 to 7, which is not reused. Entry 1 then
  // moves from record 5 to record 8.
  EXPECT_EQ(db::TermLast(db_.AccessHeader()), 8);
  EXPECT_EQ(db_.Pending(1), (db::PendingEntry{5, 8, 1, 'C', 'U'}));
  EXPECT_EQ(TextOf(db_.TermRecord(8)), std::string(247, '\x1a'));
}

TEST_F(ChangeTest, CopyBackStatusLetters) {
  SkipCurrentDatabaseCheck("entries \"A\" laid out for documents with a text");
  struct Case {
    uint8_t before;
    uint8_t after;
  };
  // These become entries 1, 2 and 3, for documents 5, 6 and 7. None has a text in TERM yet, hence
  // record 0.
  db_.AddPending(5, 0, 'A');
  db_.AddPending(6, 0, 'I');
  db_.AddPending(7, 0, 'D');
  const Case cases[] = {{'A', 'A'}, {'I', 'A'}, {'D', 'C'}};
  for (uint16_t k = 1; k <= 3; ++k) {
    // The last copy back cleared the row, so each pass sets it again: k = 1 sends out document 5,
    // k = 3 document 7.
    OutForChange(static_cast<uint16_t>(4 + k), "Text\r\n");
    CopyBackWorkFile(db_.session());
    EXPECT_EQ(db_.Pending(k).status, cases[k - 1].after) << cases[k - 1].before;
  }
  // Still three: the copy back found the existing entries and added none.
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 3);
}

// A station row that names no document out for change (0, an administration
// record, a number after the last DOC record, or a row not in state 2) takes
// nothing back: one line, the database and the work file as they were.
TEST_F(ChangeTest, CopyBackWithoutDocumentChangesNothing) {
  const db::StationRow rows[] = {
      {0, 0, db::kStationChangedDocument},
      {4, 0, db::kStationChangedDocument},
      {8, 0, db::kStationChangedDocument},  // the last DOC record is 7
      {5, 0, db::kStationIdle},
      {5, 0, db::kStationListEdit},
  };
  for (const db::StationRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.document) + " state " + std::to_string(row.state));
    OutForChange(row.document, "Text\r\n");
    // OutForChange can set just the one state, so the row of the case is put over it here. The
    // header is also kept to compare with, byte for byte.
    db::AccessRecord before = db_.AccessHeader();
    db::SetStationRow(before, 0, row);
    db_.session().disk.access().Write(0, before);
    db_.ClearOutput();
    CopyBackWorkFile(db_.session());
    EXPECT_EQ(db_.Output(), "Der ge\204nderte Text konnte nicht \201bernommen werden\r\n");
    EXPECT_EQ(db_.AccessHeader(), before);
    // The header is record 0; an entry would have added record 1.
    EXPECT_EQ(db_.session().disk.access().SizeInRecords(), 1u);  // no pending list record
    // Records 0 to 4 from the fixture: no block was appended before the row was looked at.
    EXPECT_EQ(db_.session().disk.term().SizeInRecords(), 5u);
    EXPECT_EQ(db_.session().disk.dummy1().SizeInRecords(), 5u);
    EXPECT_FALSE(ErrorFlag());
    // The work file may hold the user's only copy of the edited text, so it has to survive the
    // refusal.
    EXPECT_EQ(db_.DriveFile(kWorkFile), "Text\r\n");
  }
}

// A missing work file is not an empty one. An empty file replaces the text with a block of end
// marks, while a missing one changes nothing, says nothing and leaves document 5 in the row.
TEST_F(ChangeTest, CopyBackWithoutWorkFileLeavesTheRow) {
  OutForChange(5, "");
  ASSERT_EQ(std::remove(db_.dir().Path("A/WORK0.TXT").c_str()), 0);
  CopyBackWorkFile(db_.session());
  EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0).document, 5);
  EXPECT_EQ(db::TermLast(db_.AccessHeader()), 4);
  EXPECT_EQ(db_.Output(), "");
}

// Without a J no entry is made, and the user is told so.
TEST_F(ChangeTest, DeleteDeclined) {
  Delete(kCodeDelete, "N");
  EXPECT_EQ(db_.Output(),
            "Wollen Sie Dokumente wirklich l\224schen? Antworten Sie dann mit J N\r\n"
            "L\224schung nicht durchgef\201hrt\r\n");
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 0);
}

// Shows how a deletion meets entries that are already pending. Document 6, added and not yet
// indexed, keeps entry 1 and its TERM record and turns from A to I; 5 and 7 get new entries with D
// and no TERM record.
TEST_F(ChangeTest, DeleteTheSelection) {
  SkipCurrentDatabaseCheck("entries \"A\" laid out for documents with a text");
  db_.AddPending(6, db_.AddTermText(6, Lines({"Neu"})), 'A');
  Delete(kCodeDelete, "JA");
  EXPECT_EQ(db_.Output(),
            "Wollen Sie Dokumente wirklich l\224schen? Antworten Sie dann mit J JA\r\n"
            "Dokument 5 gel\224scht\r\nDokument 6 gel\224scht\r\nDokument 7 gel\224scht\r\n");
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 3);
  EXPECT_EQ(db_.Pending(1), (db::PendingEntry{6, 5, 1, 'I', 'U'}));
  EXPECT_EQ(db_.Pending(2), (db::PendingEntry{5, 0, 2, 'D', 'U'}));
  EXPECT_EQ(db_.Pending(3), (db::PendingEntry{7, 0, 3, 'D', 'U'}));
}

TEST_F(ChangeTest, DeleteByNumberAndTheSecondPendingRecord) {
  SkipCurrentDatabaseCheck("entries laid out for documents beyond DOC.KV0");
  // An entry takes 8 bytes, so 64 of them fill record 1 of ACCESS.KV0 and the next one has to open
  // record 2.
  for (uint16_t i = 0; i < 64; ++i) db_.AddPending(static_cast<uint16_t>(100 + i), 0, 'D');
  Delete(kCodeDeleteNumber, "J", "7");
  EXPECT_EQ(db_.Output(),
            "Wollen Sie Dokumente wirklich l\224schen? Antworten Sie dann mit J J\r\n"
            "Dokument 7 gel\224scht\r\n");
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 65);
  EXPECT_EQ(db_.Pending(65), (db::PendingEntry{7, 0, 65, 'D', 'U'}));
  db::AccessRecord second = db_.AccessRecordAt(2);
  // Behind the 8 bytes of entry 65 the new record must be zero, with nothing carried over from
  // another buffer.
  EXPECT_TRUE(std::all_of(second.begin() + 8, second.end(), [](uint8_t b) { return b == 0; }));
}

// The whole VERaendern round trip through the driver: kvmain hands document
// 5 to the word processor (the scripted stand-in), the driver runs kvmain
// again, which takes the changed text back and goes on with the session.
std::string BinaryFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // Without a folder the caller looks for /kv and its companions, and skips the test if they are
  // not there.
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length it returns is the one that counts.
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// Runs `program` with stdin from `input` and the extra environment `env`;
// returns what it wrote to stdout and stderr.
std::string RunWithInput(const std::string& program, const std::string& input,
                         const std::vector<std::string>& env) {
  WriteFileBytes("stdin.txt", input);
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    // These are dropped and not just followed by new values: of two entries with one name, a
    // lookup usually finds the first, which would be the old one.
    if (!v.starts_with("PATH=") && !v.starts_with("LC_ALL=") && !v.starts_with("LANG=")) {
      vars.push_back(v);
    }
  }
  vars.push_back("LC_ALL=C");
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // The pointers lead into the strings of `vars`, which must not grow or change from here until
  // the program is started.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "stdin.txt", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so descriptor 1 is already the output file.
  // Sharing it gives both streams one write position, and neither overwrites the other.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error and does not set errno. The text stands in for the output, so
  // the failing comparison shows it.
  if (rc != 0) return "cannot start " + program;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ReadFileBytes("stdout.txt");
}

Configuration WithScriptedEditor() {
  Configuration c = DefaultConfiguration();
  // The test puts a link named kvfake on the PATH, which is where this word processor is found.
  c.SetString(kWordProcessorAt, 8, "KVFAKE");
  return c;
}

TEST(ChangeRoundTrip, ThroughTheDriverAndBack) {
  const std::string bin = BinaryFolder();
  for (const char* program : {"kv", "kvmain", "kvfakeedit"}) {
    if (::access((bin + "/" + program).c_str(), X_OK) != 0) {
      GTEST_SKIP() << program << " is not built";
    }
  }
  SessionDatabase db(WithScriptedEditor());
  db.AddIndexed(5, Lines({"Haus am See", "alt"}));
  db.AddIndexed(6, Lines({"Haus im Wald"}));
  // One word that leads to both documents, so "f haus" selects 5 and then 6.
  BuildIndex(db, {LeafWord{"HAUS", kEntryDocuments, {5, 6}, {}, 0}});
  // The programs started below open these files themselves and must find them complete.
  db.CloseFiles();
  const std::string tools = db.dir().Path("tools");
  ASSERT_EQ(::mkdir(tools.c_str(), 0755), 0);
  ASSERT_EQ(::symlink((bin + "/kvfakeedit").c_str(), (tools + "/kvfake").c_str()), 0);
  // As the menu leaves it for the search: KV0.BAT runs kvmain, then KV1.
  WriteFileBytes("KV.BAT", "KV0\r\n");
  WriteFileBytes("KV0.BAT", "KVMAIN\r\nKV1\r\n");

  // Both runs of kvmain read from one stdin: the first takes "f haus" and "v", the second goes on
  // with "z", "t 1" and "b". It must not have lost those lines to the first.
  const std::string out =
      RunWithInput(bin + "/kv", "f haus\nv\nz\nt 1\nb\n",
                   {"PATH=" + tools + ":/usr/bin:/bin", "KVFAKE_TEXT=Neue Fassung\r\nneu\r\n"});

  // The second run went on after document 5 (ZEIGEN shows only 6), and TITEL
  // with a count shows the changed text.
  const std::string dashes(75, '-');
  EXPECT_NE(
      out.find("eingeben: z\r\n\r\n     6  Haus im Wald\r\n" + dashes + "\r\n\r\nDatenplatte"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("     5  Neue Fassung\r\n" + dashes + "\r\nneu\r\n"), std::string::npos)
      << out;
  EXPECT_EQ(ReadFileBytes("KV1.BAT"), "KVMENY\r\nKV0\r\n");

  RecordFile term, access;
  ASSERT_EQ(term.Open("A:TERM.KV0", 256), kOk);
  db::Block block{};
  ASSERT_EQ(term.Read(5, block), kOk);
  EXPECT_EQ(db::DecodeBlockHeader(block), db::TextBlockHeader(1, 0, 5));
  // 14 bytes for the first line and 5 for the second, then the end mark as byte 20.
  EXPECT_EQ(TextOf(block).substr(0, 20), "Neue Fassung\r\nneu\r\n\x1a");
  ASSERT_EQ(access.Open("A:ACCESS.KV0", 512), kOk);
  db::AccessRecord header{}, list{};
  ASSERT_EQ(access.Read(0, header), kOk);
  ASSERT_EQ(access.Read(1, list), kOk);
  EXPECT_EQ(db::TermLast(header), 5);
  EXPECT_EQ(db::GetStationRow(header, 0).document, 0);
  // Entry 1 lies at offset 0 of record 1: document 5, with its text from TERM record 5 on.
  EXPECT_EQ(db::DecodePendingEntry(list, 0), (db::PendingEntry{5, 5, 1, 'C', 'U'}));
}

// A work file that cannot be created or written ends the program: back to
// the menu, the session file deleted, the database files as they were but
// for the station row, which stays set until the main menu clears it.
TEST(ChangeProgram, FailingWorkFileEndsTheProgram) {
  const struct {
    FileStep step;
    uint32_t nth;
    Result code;
    const char* report;
  } cases[] = {
      {FileStep::kCreate, 1, kFailed, "Fehler beim \231ffnen der Datei: A:WORK0.TXT 255\r\n"},
      // The first write sets the station row in the ACCESS header.
      {FileStep::kWrite, 2, kWriteFailed, "Schreib/Lesefehler auf Datei: A:WORK0.TXT   3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    SessionDatabase db;
    db.AddIndexed(5, Lines({"Haus am See"}));
    BuildIndex(db, {LeafWord{"HAUS", kEntryDocuments, {5}, {}, 0}});
    db.CloseFiles();
    // Taken after CloseFiles, so these are the finished files as the session below finds them.
    const std::string doc_before = db.DriveFile("DOC.KV0"), term_before = db.DriveFile("TERM.KV0"),
                      dummy1_before = db.DriveFile("DUMMY1.KV0");
    db::AccessRecord row_set{};
    const std::string access_before = db.DriveFile("ACCESS.KV0");
    ASSERT_GE(access_before.size(), row_set.size());
    // Builds the header expected at the end: the old one with document 5 set in row 0. Whatever
    // follows the first record has to stay as it is.
    std::copy_n(access_before.begin(), row_set.size(), row_set.begin());
    db::SetStationRow(row_set, 0, db::StationRow{5, 0, db::kStationChangedDocument});

    // A session of its own that goes through the real start and end, unlike the fixture's, which
    // is set up by hand.
    SearchSession session;
    StartUp(session);
    ASSERT_FALSE(ErrorFlag());
    db.Input("f haus\n");
    ProcessCommand(session);
    // Armed after the search, whose own file operations would otherwise use up the count.
    ArmFault(c.step, c.nth, c.code);
    // The second, empty line answers the request for RETURN in the error report.
    db.Input("v\n\n");
    ProcessCommand(session);
    EXPECT_TRUE(LoopEnded(session));
    EndSearch(session);
    // A fault that is still armed would hit the next case as well.
    ClearFaults();

    EXPECT_NE(db.Output().find(c.report), std::string::npos);
    EXPECT_FALSE(FileExistsOnHost(db.dir().Path("A/BOOL.KV0")));
    EXPECT_EQ(ReadFileBytes("KV1.BAT"), "KVMENY\r\nKV0\r\n");
    EXPECT_EQ(db.DriveFile("DOC.KV0"), doc_before);
    EXPECT_EQ(db.DriveFile("TERM.KV0"), term_before);
    EXPECT_EQ(db.DriveFile("DUMMY1.KV0"), dummy1_before);
    EXPECT_EQ(db.DriveFile("ACCESS.KV0"),
              std::string(row_set.begin(), row_set.end()) + access_before.substr(row_set.size()));
  }
}

}  // namespace
}  // namespace kv::test
