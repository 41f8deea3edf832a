/*
 * Reads command lines at the menu, matches them against the keyword table and carries them out
 * until the error flag or the quit flag is set. Some commands do their work and come back for the
 * next line. Others set the quit flag with a follow-up code in the shared MenuState, which tells
 * the caller what is to run after the menu. Arguments and the state of the disk are checked in the
 * loop, before the dispatch, so the cases there can take both for granted. A set resume flag
 * enters the entry dialog first, without a command being typed.
 */
#include "menu/command_loop.h"

#include <string>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/database.h"
#include "menu/disk_selection.h"
#include "menu/entry_dialog.h"
#include "menu/help_texts.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "menu/next_steps.h"
#include "menu/preparation.h"
#include "menu/station_row.h"
#include "menu/statistics.h"

namespace kv::menu {
namespace {

// VOR and WAHL must stay out of this list: on an unprepared disk they are the ways to prepare it
// or to move to another one.
bool NeedsDatabase(int command) {
  return command == kEingabe || command == kInfo || command == kPlatte || command == kUber;
}

void ShowMenuHelp(std::string_view argument) {
  if (argument.empty()) {
    ShowHelpBlock(MenuCommandHelp(kHilfe));
    return;
  }
  // MatchKeyword gives the 1-based place in the table, 0 for an ambiguous word and -1 for an
  // unknown one, so both failures are sorted out before the number selects a help text.
  const int number = MatchKeyword(argument, kCommandTable);
  if (number == -1) {
    ShowMessage(msg::kUnknownValue);
  } else if (number == 0) {
    ShowMessage(msg::kAmbiguous);
  } else {
    ShowHelpBlock(MenuCommandHelp(number));
  }
}

void Quit(MenuState& state, int follow_up) {
  state.quit = true;
  state.follow_up = follow_up;
}

// Reads commands until one is chosen; 0 at the end of input.
int ChooseCommand(std::string& line) {
  for (;;) {
    line = ReadPromptedCommand();
    // Tested before the match, so that whatever line comes back at the end of input is not
    // answered with an error message. The 0 returned cannot be confused with an ambiguous word,
    // which stays in this loop.
    if (InputEnded()) return 0;
    const int command = MatchKeyword(line, kCommandTable);
    if (command > 0) return command;
    ShowMessage(command == -1 ? msg::kUnknownCommand : msg::kAmbiguous);
  }
}

void Dispatch(MenuState& state, int command, std::string_view argument) {
  switch (command) {
    case kEingabe:
      RunEntryDialog(state);
      // Without this reset the loop would enter the dialog again instead of reading the next
      // command.
      state.resume = false;
      if (!state.quit && !ErrorFlag()) DrawMenuScreen();
      break;
    case kInfo:
      Quit(state, kFollowSearch);
      break;
    case kPlatte:
      ShowStatistics();
      break;
    case kHilfe:
      ShowMenuHelp(argument);
      break;
    case kUber:
      Quit(state, kFollowUpdate);
      break;
    case kVor:
      PrepareDisk();
      break;
    case kBeenden:
      Quit(state, kFollowNothing);
      ClearScreen();
      break;
    case kLeer:
      Quit(state, kFollowEditStopWords);
      MarkStationRowListEdit();
      break;
    case kSyn:
      Quit(state, kFollowEditSynonyms);
      MarkStationRowListEdit();
      break;
    case kWahl: {
      // SelectDisk returns no result, so a changed drive letter is the sign of success. After a
      // refusal, or when the current disk is chosen again, the first steps on the screen stay as
      // they are.
      const char before = Disk().drive;
      SelectDisk(argument);
      if (Disk().drive != before && !ErrorFlag()) {
        ClearFirstSteps();
        ShowFirstStepsIfUnprepared();
      }
      break;
    }
  }
}

}  // namespace

void RunCommandLoop(MenuState& state) {
  while (!ErrorFlag() && !state.quit) {
    if (state.resume) {
      Dispatch(state, kEingabe, "");
      continue;
    }
    std::string line;
    const int command = ChooseCommand(line);
    if (command == 0) {
      // End of input: as BEENDEN.
      Dispatch(state, kBeenden, "");
      break;
    }
    std::string argument;
    if (command == kHilfe || command == kWahl) argument = ArgumentWord(line);
    // HILFE may come without a word and then shows its general text, but WAHL has no default
    // drive.
    if (command == kWahl && argument.empty()) {
      ShowMessage(msg::kArgumentRequired);
      continue;
    }
    if (NeedsDatabase(command) && !db::DiskPrepared(DbName(db::kAccessFile))) {
      ShowMessage(text::kNotPrepared);
      ShowFirstSteps();
      continue;
    }
    Dispatch(state, command, argument);
  }
}

}  // namespace kv::menu
