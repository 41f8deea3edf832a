// The gates of the command loop, in their order: index-update mode, the
// argument gate, the numbered variants, the selection gate and the resume
// position.
#include <gtest/gtest.h>

#include "common/command.h"
#include "platform/console.h"
#include "search/search_program.h"
#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

const char* const kIndexFirst = "Der Suchindex muss zuerst \201berarbeitet werden \r\n";
const char* const kArgument = "Zus\204tzliche Angabe erforderlich\r\n";
const char* const kFindFirst = "Der Befehl FINDEN muss zuerst ausgef\201hrt werden\r\n";

struct GateCase {
  bool index_mode;
  uint8_t last_code;  // of the session record
  const char* line;   // as the command reader returns it
  uint8_t code;       // after the gates
  const char* message;
};

TEST(GatesTest, InTheirOrder) {
  const GateCase cases[] = {
      // Index-update mode: only HILFE and BEENDEN, no other gate.
      {true, kCodeEnd, "F HAUS", kCodeIgnored, kIndexFirst},
      {true, kCodeEnd, "Z", kCodeIgnored, kIndexFirst},
      {true, kCodeEnd, "F ", kCodeIgnored, kIndexFirst},
      {true, kCodeEnd, "H", kCodeHelp, ""},
      {true, kCodeEnd, "B X", kCodeEnd, ""},
      // Argument gate: a word of hyphens only (dropped by the reader).
      {false, kCodeFind, "F ", kCodeIgnored, kArgument},
      {false, kCodeFind, "U ", kCodeIgnored, kArgument},
      {false, kCodeFind, "I ", kCodeIgnored, kArgument},
      {false, kCodeFind, "S ", kCodeIgnored, kArgument},
      {false, kCodeEnd, "F ", kCodeIgnored, kArgument},  // before the selection gate
      {false, kCodeFind, "E ", kCodeRemove, ""},
      {false, kCodeFind, "V ", kCodeChange, ""},
      {false, kCodeFind, "Z ", kCodeShow, ""},
      {false, kCodeFind, "G ", kCodeHistory, ""},
      {false, kCodeFind, "T ", kCodeTitles, ""},
      {false, kCodeFind, "L ", kCodeDelete, ""},
      {false, kCodeFind, "A ", kCodeSave, ""},
      {false, kCodeFind, "H ", kCodeHelp, ""},
      {false, kCodeFind, "B ", kCodeEnd, ""},
      {false, kCodeFind, "F", kCodeFind, ""},  // no word at all: empty argument
      // Numbered variants, never gated by the selection.
      {false, kCodeEnd, "V 12", kCodeChangeNumber, ""},
      {false, kCodeEnd, "Z 7", kCodeShowNumber, ""},
      {false, kCodeEnd, "L 3", kCodeDeleteNumber, ""},
      {false, kCodeEnd, "A 4", kCodeSaveNumber, ""},
      {false, kCodeFind, "T 3", kCodeTitles, ""},
      {false, kCodeFind, "E 2", kCodeRemove, ""},
      {false, kCodeFind, "G 2", kCodeHistory, ""},
      // Selection gate: fresh session (18) and after VERaendern with a number (6).
      {false, kCodeEnd, "U HAUS", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "N HAUS", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "O HAUS", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "V", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "Z", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "E", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "T", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "L", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "A", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "G", kCodeIgnored, kFindFirst},
      {false, kCodeChangeNumber, "Z", kCodeIgnored, kFindFirst},
      {false, kCodeChangeNumber, "U HAUS", kCodeIgnored, kFindFirst},
      {false, kCodeEnd, "F HAUS", kCodeFind, ""},
      {false, kCodeEnd, "I HAUS", kCodeIndex, ""},
      {false, kCodeEnd, "S EIN", kCodeSynonyms, ""},
      {false, kCodeEnd, "H", kCodeHelp, ""},
      {false, kCodeChange, "Z", kCodeShow, ""},
      {false, kCodeOr, "U HAUS", kCodeAnd, ""},
  };
  for (const GateCase& c : cases) {
    StringConsole console;
    SetConsole(&console);
    SearchSession s;
    s.index_update_mode = c.index_mode;
    s.record.last_code = c.last_code;
    s.command.line = c.line;
    s.command.code = static_cast<uint8_t>(MatchKeyword(c.line, kCommandTable));
    ValidateCommand(s);
    EXPECT_EQ(s.command.code, c.code) << c.line << " after " << int(c.last_code);
    EXPECT_EQ(console.output(), c.message) << c.line << " after " << int(c.last_code);
    SetConsole(nullptr);
  }
}

// The resume position moves to the start of the current list only while a
// search step is current; after the return from VERaendern it stays.
TEST(GatesTest, ResumePosition) {
  const struct {
    uint8_t last_code;
    const char* line;
    uint16_t record, offset, document;
  } cases[] = {
      {kCodeAnd, "Z", 3, 0, 0},   {kCodeFind, "V", 3, 0, 0},     {kCodeNot, "T", 3, 0, 0},
      {kCodeOr, "L", 3, 0, 0},    {kCodeFind, "A", 3, 0, 0},     {kCodeChange, "Z", 7, 10, 9},
      {kCodeFind, "G", 7, 10, 9}, {kCodeFind, "Z 12", 7, 10, 9}, {kCodeFind, "E", 7, 10, 9},
  };
  for (const auto& c : cases) {
    StringConsole console;
    SetConsole(&console);
    SearchSession s;
    s.record.last_code = c.last_code;
    s.record.current = {3, 2};
    s.record.resume_record = 7;
    s.record.resume_offset = 10;
    s.record.saved_document = 9;
    s.command.line = c.line;
    s.command.code = static_cast<uint8_t>(MatchKeyword(c.line, kCommandTable));
    ValidateCommand(s);
    EXPECT_EQ(s.record.resume_record, c.record) << c.line;
    EXPECT_EQ(s.record.resume_offset, c.offset) << c.line;
    EXPECT_EQ(s.record.saved_document, c.document) << c.line;
    SetConsole(nullptr);
  }
}

}  // namespace
}  // namespace kv::test
