/*
 * Runs the dialog in which documents are entered, copied or read in from external files. One
 * EntryFiles object serves all commands of a run, so files opened by one command and the room
 * already counted are there for the next. Starting a document ends the dialog and sets the quit
 * flag and follow-up code in MenuState, which also end the menu loop. LESE and the help commands
 * return to the prompt, unless an error was reported.
 */
#include "menu/entry_dialog.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "common/screen.h"
#include "menu/entry_files.h"
#include "menu/help_texts.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "menu/new_document.h"
#include "menu/read_external_files.h"

namespace kv::menu {
namespace {

// The order must match DialogCommand below, since MatchKeyword returns the place in this table.
constexpr std::string_view kDialogTable = "SCHREIB$KOPIE$LESE$BEENDEN$HILFE$$";
// The menu's own enum uses kBeenden and kHilfe with other values (7 and 4). Including
// menu/command_loop.h here would make these names ambiguous in RunEntryDialog.
enum DialogCommand { kSchreib = 1, kKopie = 2, kLese = 3, kBeenden = 4, kHilfe = 5 };

void DrawDialogScreen() {
  ShowBanner(text::kEntrySubtitle);
  WriteLine();
  WriteLine(text::kEntryLine4);
  WriteLine(text::kEntryLine5);
  WriteLine(text::kEntryLine6);
  WriteLine(text::kEntryLine7);
  WriteLine(text::kEntryLine8);
  ShowHelpBlock(DialogCommandHelp(kHilfe));
}

void ShowDialogHelp(std::string_view argument) {
  if (argument.empty()) {
    ShowHelpBlock(DialogCommandHelp(kHilfe));
    return;
  }
  const int number = MatchKeyword(argument, kDialogTable);
  if (number == -1) {
    ShowMessage(msg::kUnknownValue);
  } else if (number == 0) {
    ShowMessage(msg::kAmbiguous);
  } else {
    ShowHelpBlock(DialogCommandHelp(number));
  }
}

// True when the dialog ends.
bool NewDocumentCommand(EntryFiles& files, MenuState& state, bool copy, std::string_view argument) {
  // The result says whether the dialog ends, not whether the command succeeded: an error also
  // gives true, but leaves the quit flag alone.
  switch (StartNewDocument(files, copy, argument)) {
    case NewDocumentOutcome::kStarted:
      state.quit = true;
      state.follow_up = kFollowWriteDocument;
      return true;
    case NewDocumentOutcome::kNotFound:
      ShowMessage(text::kDocumentNotFound);
      return false;
    case NewDocumentOutcome::kRefused:
      return false;
    // The screen is drawn again here, while after a refusal it stays as it is.
    case NewDocumentOutcome::kCancelled:
      DrawDialogScreen();
      return false;
    case NewDocumentOutcome::kError:
      return true;
  }
  return true;
}

}  // namespace

void RunEntryDialog(MenuState& state) {
  DrawDialogScreen();
  EntryFiles files;
  bool done = false;
  while (!done && !ErrorFlag()) {
    std::string typed;
    const std::string line = ReadPromptedCommand(&typed);
    // The quit flag is not set, so control goes back to the menu loop, which handles the end of
    // input itself.
    if (InputEnded()) break;
    const int command = MatchKeyword(line, kDialogTable);
    if (command == -1) {
      ShowMessage(msg::kUnknownCommand);
      continue;
    }
    if (command == 0) {
      ShowMessage(msg::kAmbiguous);
      continue;
    }
    // The word is taken for these three commands alone; anything typed after SCHREIB or BEENDEN is
    // ignored.
    const std::string argument =
        command == kKopie || command == kLese || command == kHilfe ? ArgumentWord(line) : "";
    switch (command) {
      case kSchreib:
        done = NewDocumentCommand(files, state, false, "");
        break;
      case kKopie:
        if (argument.empty()) {
          ShowMessage(msg::kArgumentRequired);
        } else {
          done = NewDocumentCommand(files, state, true, argument);
        }
        break;
      case kLese:
        // The pattern is made from the argument word and from the line as returned in typed.
        // Reading files does not end the dialog by itself; a reported error does, through the loop
        // condition.
        ReadExternalFiles(files, LesePattern(argument, typed));
        break;
      case kBeenden:
        done = true;
        break;
      case kHilfe:
        ShowDialogHelp(argument);
        break;
    }
  }
  // Reached on all ways out of the loop. Unless an error was reported, it makes the written data
  // durable before closing, so a failure here can still set the error flag that the menu tests
  // next.
  files.CloseAll();
}

}  // namespace kv::menu
