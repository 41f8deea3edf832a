// Ctrl-C in the main menu: a question or a dialog is cancelled and the
// program is back at its prompt, with nothing of the cancelled step done.
#include <string>

#include "tests/menu/menu_fixture.h"

namespace kv::test {
namespace {

const std::string kCtrlC = std::string(1, StringConsole::kCtrlC) + "\n";

class CancelTest : public MenuTest {};

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(CancelTest, PreparationIsCancelledAtTheTitleAndAtTheQuestion) {
  // At the title of a fresh disk: no database, the menu is back.
  std::string out = RunMenu("V\n" + kCtrlC + "B\n");
  EXPECT_FALSE(Exists("DOC.KV0"));
  EXPECT_FALSE(Exists("ACCESS.KV0"));
  EXPECT_EQ(Count(out, MenuScreen()), 2u);
  EXPECT_EQ(Batch(), "");
  // At the question over an existing database: it stays, and the wait for
  // RETURN after it takes no line.
  MakePreparedDisk("Alt");
  const std::string before = FileBytes("DOC.KV0");
  out = RunMenu("V\n" + kCtrlC + "B\n");
  EXPECT_EQ(FileBytes("DOC.KV0"), before);
  EXPECT_NE(out.find("Vorbereitung wurde nicht durchgef\201hrt"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - (Prompt() + Echo("B") + Clr(20) + "#<X>").size()),
            Prompt() + Echo("B") + Clr(20) + "#<X>");
}

TEST_F(CancelTest, NewDocumentIsCancelledAtItsTitle) {
  MakePreparedDisk();
  const std::string access_before = FileBytes("ACCESS.KV0");
  const std::string out = RunMenu("E\nS\n" + kCtrlC + "B\nB\n");
  EXPECT_EQ(FileBytes("ACCESS.KV0"), access_before);  // nothing registered
  EXPECT_EQ(Batch(), "");                             // no word processor
  // The dialog screen is drawn again after the title screen.
  EXPECT_EQ(Count(out, "SCHREIBe ein neues Dokument mit dem Textsystem"), 2u);
}

TEST_F(CancelTest, ReadingExternalFilesIsCancelledAtTheQuestion) {
  MakePreparedDisk();
  kv::test::WriteFileBytes(Host("BRIEF.TXT"), "Titel\r\nText\r\n");
  const std::string access_before = FileBytes("ACCESS.KV0");
  RunMenu("E\nL BRIEF.TXT\n" + kCtrlC + "B\nB\n");
  EXPECT_EQ(FileBytes("ACCESS.KV0"), access_before);
}

}  // namespace
}  // namespace kv::test
