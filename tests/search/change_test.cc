// VERaendern (work file out, refusals, copy back) and LOESCHEN.
#include "search/change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/error_flag.h"
#include "platform/fault.h"
#include "search/session.h"
#include "tests/search/display_fixture.h"

namespace kv::test {
namespace {

constexpr std::string_view kWorkFile = "WORK0.TXT";

std::string Filled(std::string text, size_t record) {
  text.resize((text.size() + record - 1) / record * record, '\x1a');
  return text;
}

std::string TextOf(const db::Block& b) {
  const auto t = db::BlockText(b);
  return std::string(t.begin(), t.end());
}

class ChangeTest : public ::testing::Test {
 protected:
  ChangeTest() {
    db_.AddIndexed(5, Lines({"Erstes", "Text eins"}));
    db_.AddIndexed(6, Lines({"Zweites"}));
    db_.AddIndexed(7, Lines({"Drittes"}));
    db_.SetSelection({5, 6, 7});
  }

  uint16_t Change(uint8_t code, std::string_view argument = "") {
    db_.SetCommand(code, argument);
    db_.ClearOutput();
    return CommandChange(db_.session());
  }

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
    db_.session().access.Write(0, h);
    db_.WriteDriveFile(kWorkFile, work);
  }

  TestDatabase db_;
};

TEST_F(ChangeTest, WorkFileHoldsTheTextAndTheRowIsSet) {
  EXPECT_EQ(Change(kCodeChange), 5);  // the resume position: first of the selection
  EXPECT_EQ(db_.session().command.code, kCodeChange);
  EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0),
            (db::StationRow{5, 0, db::kStationChangedDocument}));
  db_.CloseFiles();
  EXPECT_EQ(db_.DriveFile(kWorkFile), Filled(Lines({"Erstes", "Text eins"}), 128));
  EXPECT_EQ(db_.Output(), "");
}

TEST_F(ChangeTest, WorkFileOfChangedTextOverBlocks) {
  // 256 bytes over two TERM blocks fill two records without an end mark.
  const std::string text = "Neu\r\n" + std::string(249, 'n') + "\r\n";
  ASSERT_EQ(text.size(), 256u);
  db_.AddPending(6, db_.AddTermText(6, text), 'C');
  EXPECT_EQ(Change(kCodeChangeNumber, "6"), 6);
  db_.CloseFiles();
  EXPECT_EQ(db_.DriveFile(kWorkFile), text);
}

TEST_F(ChangeTest, Refusals) {
  db::AccessRecord h = db_.AccessHeader();
  db::SetStationRow(h, 3, db::StationRow{6, 0, db::kStationChangedDocument});
  db_.session().access.Write(0, h);

  struct Case {
    uint8_t code;
    const char* argument;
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
    db_.session().record.resume_offset = c.resume_offset;
    EXPECT_EQ(Change(c.code, c.argument), 0) << c.argument;
    EXPECT_EQ(db_.Output(), c.output) << c.argument;
    EXPECT_EQ(db_.session().command.code, kCodeIgnored);
    EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0).document, 0);
  }
  EXPECT_FALSE(ErrorFlag());
  EXPECT_FALSE(FileExistsOnHost(db_.dir().Path("A/WORK0.TXT")));
}

TEST_F(ChangeTest, FailingWorkFileIsReported) {
  ArmFault(FileStep::kCreate, 1, kFailed);
  db_.Input("\n");
  EXPECT_EQ(Change(kCodeChangeNumber, "5"), 0);
  EXPECT_TRUE(ErrorFlag());
  EXPECT_EQ(db_.Output(),
            "Fehler beim \231ffnen der Datei: A:WORK0.TXT 255\r\n"
            "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN\r\n");
}

TEST_F(ChangeTest, FailingWorkFileWriteIsReported) {
  db_.Input("\n");
  ArmFault(FileStep::kWrite, 2, kWriteFailed);  // the first is the ACCESS header
  EXPECT_EQ(Change(kCodeChangeNumber, "5"), 0);
  EXPECT_TRUE(ErrorFlag());
  EXPECT_NE(db_.Output().find("Schreib/Lesefehler auf Datei: A:WORK0.TXT   3"), std::string::npos);
}

TEST_F(ChangeTest, CopyBackWritesANewChainAndAPendingEntry) {
  const std::string text = "Ge\204ndert\r\n" + std::string(590, 'z');
  ASSERT_EQ(text.size(), 600u);
  OutForChange(5, text + "\x1a\x1a");
  CopyBackWorkFile(db_.session());
  EXPECT_FALSE(ErrorFlag());
  EXPECT_EQ(db_.Output(), "");

  const db::AccessRecord h = db_.AccessHeader();
  EXPECT_EQ(db::TermLast(h), 7);  // three blocks after record 4
  EXPECT_EQ(db::PendingCount(h), 1);
  EXPECT_EQ(db::GetStationRow(h, 0), (db::StationRow{0, 0, db::kStationChangedDocument}));
  EXPECT_EQ(db_.Pending(1), (db::PendingEntry{5, 5, 1, 'C', 'U'}));
  const uint16_t next[] = {6, 7, 0};
  for (uint16_t i = 0; i < 3; ++i) {
    const db::Block b = db_.TermRecord(5 + i);
    EXPECT_EQ(db::DecodeBlockHeader(b), db::TextBlockHeader(i + 1, next[i], 5));
    EXPECT_EQ(TextOf(b),
              i < 2 ? text.substr(247 * i, 247) : text.substr(494) + std::string(141, '\x1a'));
  }
  EXPECT_EQ(db_.Dummy1Record(7), db_.TermRecord(7));

  // A second change: a new chain, the same entry pointing at it.
  db::AccessRecord again = db_.AccessHeader();
  db::SetStationRow(again, 0, db::StationRow{5, 0, db::kStationChangedDocument});
  db_.session().access.Write(0, again);
  db_.WriteDriveFile(kWorkFile, "");  // empty: one block of end marks
  CopyBackWorkFile(db_.session());
  EXPECT_EQ(db::TermLast(db_.AccessHeader()), 8);
  EXPECT_EQ(db_.Pending(1), (db::PendingEntry{5, 8, 1, 'C', 'U'}));
  EXPECT_EQ(TextOf(db_.TermRecord(8)), std::string(247, '\x1a'));
}

TEST_F(ChangeTest, CopyBackStatusLetters) {
  struct Case {
    uint8_t before;
    uint8_t after;
  };
  db_.AddPending(5, 0, 'A');
  db_.AddPending(6, 0, 'I');
  db_.AddPending(7, 0, 'D');
  const Case cases[] = {{'A', 'A'}, {'I', 'A'}, {'D', 'C'}};
  for (uint16_t k = 1; k <= 3; ++k) {
    OutForChange(static_cast<uint16_t>(4 + k), "Text\r\n");
    CopyBackWorkFile(db_.session());
    EXPECT_EQ(db_.Pending(k).status, cases[k - 1].after) << cases[k - 1].before;
  }
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 3);
}

TEST_F(ChangeTest, CopyBackWithoutDocumentChangesNothing) {
  OutForChange(0, "Text\r\n");
  const db::AccessRecord before = db_.AccessHeader();
  CopyBackWorkFile(db_.session());
  EXPECT_EQ(db_.Output(), "Der ge\204nderte Text konnte nicht \201bernommen werden\r\n");
  EXPECT_EQ(db_.AccessHeader(), before);
  EXPECT_FALSE(ErrorFlag());
  EXPECT_TRUE(FileExistsOnHost(db_.dir().Path("A/WORK0.TXT")));
}

TEST_F(ChangeTest, CopyBackWithoutWorkFileLeavesTheRow) {
  OutForChange(5, "");
  ASSERT_EQ(std::remove(db_.dir().Path("A/WORK0.TXT").c_str()), 0);
  CopyBackWorkFile(db_.session());
  EXPECT_EQ(db::GetStationRow(db_.AccessHeader(), 0).document, 5);
  EXPECT_EQ(db::TermLast(db_.AccessHeader()), 4);
  EXPECT_EQ(db_.Output(), "");
}

TEST_F(ChangeTest, DeleteDeclined) {
  Delete(kCodeDelete, "N");
  EXPECT_EQ(db_.Output(),
            "Wollen Sie Dokumente wirklich l\224schen? Antworten Sie dann mit J N\r\n"
            "L\224schung nicht durchgef\201hrt\r\n");
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 0);
}

TEST_F(ChangeTest, DeleteTheSelection) {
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
  for (uint16_t i = 0; i < 64; ++i) db_.AddPending(static_cast<uint16_t>(100 + i), 0, 'D');
  Delete(kCodeDeleteNumber, "J", "7");
  EXPECT_EQ(db_.Output(),
            "Wollen Sie Dokumente wirklich l\224schen? Antworten Sie dann mit J J\r\n"
            "Dokument 7 gel\224scht\r\n");
  EXPECT_EQ(db::PendingCount(db_.AccessHeader()), 65);
  EXPECT_EQ(db_.Pending(65), (db::PendingEntry{7, 0, 65, 'D', 'U'}));
  db::AccessRecord second = db_.AccessRecordAt(2);
  EXPECT_TRUE(std::all_of(second.begin() + 8, second.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace kv::test
