/*
 * Runs the menu and copy programs from start to end on scripted input and returns the screen
 * output as one string. Small functions build the expected cursor, erase and message marks, which
 * a test joins and compares byte for byte. Other helpers read and write single records of the
 * database files directly, to set up a disk before a run or inspect it afterwards. Files in the
 * program directory stay between runs of one test, while each run gets a new console.
 */
#include "tests/menu/menu_fixture.h"

#include <algorithm>
#include <cstdio>

#include "common/default_config.h"
#include "common/error_flag.h"
#include "copydoc/copy_program.h"
#include "menu/menu_program.h"
#include "platform/fault.h"
#include "platform/record_file.h"

namespace kv::test {

Configuration MarkedConfiguration() {
  Configuration c = DefaultConfiguration();
  const uint8_t cursor[] = {'[', kPlaceAscRow, ',', kPlaceAscCol, ']'};
  const uint8_t erase[] = {'~'};
  const uint8_t clear[] = {'#'};
  const uint8_t init[] = {'<', 'I', '>'};
  const uint8_t exit[] = {'<', 'X', '>'};
  c.SetSequence(Sequence::kCursor, cursor);
  c.SetSequence(Sequence::kEraseLine, erase);
  c.SetSequence(Sequence::kClearScreen, clear);
  c.SetSequence(Sequence::kInit, init);
  c.SetSequence(Sequence::kExit, exit);
  // With an offset of 0 the transcript shows rows and columns as the tests count them: row 18,
  // column 0 gives [18,00], where the default configuration sends 19;01.
  c.image[kCursorOffsetAt] = 0;
  return c;
}

std::string Cur(int row, int col) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "[%02d,%02d]", row, col);
  return buf;
}
std::string Clr(int row) { return Cur(row, 0) + "~"; }
std::string Prompt(char drive) {
  return Clr(18) + "Datenplatte: " + std::string(1, drive) + ". Befehl eingeben: ";
}
std::string Message(std::string_view text) { return Clr(20) + "\a" + std::string(text); }
std::string Help(const menu::HelpBlock& block) {
  std::string s = Clr(13);
  for (std::string_view line : block) s += std::string(line) + "\r\n~";
  return s;
}
std::string MenuScreen() {
  return "#Belmora                                       \r\n" + std::string(46, '-') + "\r\n\r\n" +
         std::string(13, ' ') + "\r\n" + "INFOrmations-Abfrage         PLATTEn-Statistik  \r\n" +
         std::string(48, ' ') + "\r\n" + "BEENDEN                      WAHL einer Platte\r\n" +
         "HILFE" + std::string(47, ' ') + "\r\n\r\n\r\n" + Help(menu::GeneralHelp());
}

MenuTest::MenuTest() : dir_(MarkedConfiguration()) { SetConsole(&console_); }
MenuTest::MenuTest(const Configuration& config) : dir_(config) { SetConsole(&console_); }

std::string MenuTest::RunMenu(std::string_view input) {
  ResetRunState();
  // The new console drops the output of the previous run. SetTerminal must follow, since the
  // assignment replaces the whole object and its terminal setting.
  console_ = StringConsole(std::string(input));
  console_.SetTerminal(at_terminal_);
  SetConsole(&console_);
  RunMenuProgram();
  return console_.output();
}

std::string MenuTest::RunCopy(std::string_view input) {
  ResetRunState();
  console_ = StringConsole(std::string(input));
  SetConsole(&console_);
  RunCopyProgram();
  return console_.output();
}

db::Block MenuTest::TextBlock(uint16_t seq, uint16_t next, uint16_t owner, std::string_view text) {
  db::Block b{};
  db::EncodeBlockHeader(b, db::TextBlockHeader(seq, next, owner));
  auto area = db::BlockText(b);
  // End marks go in before the copy, so a short text is ended right after its last character. A
  // longer text is cut to the area, and one that fills it has no end mark.
  std::fill(area.begin(), area.end(), db::kTextEnd);
  std::copy_n(text.begin(), std::min(text.size(), area.size()), area.begin());
  return b;
}

db::Block MenuTest::Block(std::string_view file, uint32_t r) const {
  db::Block b{};
  const std::string all = FileBytes(file);
  // Bytes past the end of the file stay zero, so a missing or partly written record reads as zeros
  // from there on.
  for (size_t i = 0; i < b.size() && r * b.size() + i < all.size(); ++i) {
    b[i] = static_cast<uint8_t>(all[r * b.size() + i]);
  }
  return b;
}

db::AccessRecord MenuTest::Access(uint32_t r) const {
  db::AccessRecord a{};
  const std::string all = FileBytes("ACCESS.KV0");
  for (size_t i = 0; i < a.size() && r * a.size() + i < all.size(); ++i) {
    a[i] = static_cast<uint8_t>(all[r * a.size() + i]);
  }
  return a;
}

void MenuTest::PutBlock(std::string_view file, uint32_t r, const db::Block& b) {
  RecordFile f;
  const std::string name = "A:" + std::string(file);
  if (f.Open(name, 256) != kOk) {
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_EQ(f.Create(name, 256), kOk);
  }
  ASSERT_EQ(f.Write(r, b), kOk);
  ASSERT_EQ(f.Close(), kOk);
}

void MenuTest::PutAccess(uint32_t r, const db::AccessRecord& a) {
  RecordFile f;
  if (f.Open("A:ACCESS.KV0", 512) != kOk) {
    ASSERT_EQ(f.Create("A:ACCESS.KV0", 512), kOk);
  }
  ASSERT_EQ(f.Write(r, a), kOk);
  ASSERT_EQ(f.Close(), kOk);
}

void MenuTest::MakePreparedDisk(std::string_view title) {
  db::Block header{};
  db::SetDatabaseTitle(header, title);
  PutBlock("DOC.KV0", 0, db::ReservedDocRecord());
  PutBlock("DOC.KV0", 1, header);
  PutBlock("DOC.KV0", 2, db::Block{});
  PutBlock("DOC.KV0", 3, db::Block{});
  // Records 0 to 4 are now taken, so the first document goes to record 5.
  PutBlock("DOC.KV0", 4, db::EmptyDirectory());
  for (uint32_t r = 0; r < 5; ++r) {
    PutBlock("TERM.KV0", r, db::Block{});
    PutBlock("DUMMY1.KV0", r, db::Block{});
  }
  PutAccess(0, db::PreparedAccessHeader());
}

void MenuTest::AddIndexedDocument(uint16_t n, std::string_view text) {
  // No update has indexed the text, and the number of documents stays.
  kv::test::MarkDatabaseCrafted();
  // Rounded up: a text one character longer than kTextCapacity takes 2 blocks, and an empty text
  // still gets one.
  const size_t blocks =
      text.empty() ? 1 : (text.size() + db::kTextCapacity - 1) / db::kTextCapacity;
  for (size_t k = 0; k < blocks; ++k) {
    const uint16_t r = static_cast<uint16_t>(n + k);
    // A next number of 0 ends the chain: with n = 5 and 2 blocks, record 5 points to 6 and record
    // 6 holds 0.
    const uint16_t next = k + 1 < blocks ? static_cast<uint16_t>(r + 1) : 0;
    const std::string_view part =
        text.substr(std::min(text.size(), k * db::kTextCapacity), db::kTextCapacity);
    PutBlock("DOC.KV0", r, TextBlock(static_cast<uint16_t>(k + 1), next, n, part));
  }
  db::Block header = Block("DOC.KV0", 1);
  // Keeping the larger value lets documents be added in any order: 5 after 7 leaves the maximum at
  // 7.
  db::SetIndexedMax(header, std::max<uint16_t>(db::IndexedMax(header), n));
  PutBlock("DOC.KV0", 1, header);
  db::AccessRecord access = Access(0);
  db::SetDocLast(access,
                 std::max<uint16_t>(db::DocLast(access), static_cast<uint16_t>(n + blocks - 1)));
  PutAccess(0, access);
}

}  // namespace kv::test
