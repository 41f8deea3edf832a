/*
 * Draws the menu's fixed lines and reads what is typed at the prompt. Each writer clears its own
 * line first, so help, prompt and message can change independently. Commands and yes/no answers
 * share one prompt line.
 */
#include "menu/menu_screen.h"

#include "common/command.h"
#include "common/messages.h"
#include "common/screen.h"
#include "menu/menu_texts.h"
#include "menu/next_steps.h"

namespace kv::menu {

void ShowHelpBlock(const HelpBlock& block) {
  ClearLine(kHelpLine);
  for (std::string_view line : block) {
    WriteLine(line);
    EraseLineEnd();
  }
}

void ShowMessage(std::string_view message) {
  ClearLine(kMessageLine);
  Bell();
  Write(message);
}

void ShowPromptLine() {
  ClearLine(kPromptLine);
  WritePrompt();
}

std::string ReadPromptedCommand(std::string* typed) {
  ShowPromptLine();
  const std::string raw = ReadLine(80, LineUse::kCommand);
  std::string line = NormaliseCommand(raw);
  // Only after the input, so that the last message stays readable while the user types.
  ClearLine(kMessageLine);
  if (typed != nullptr) {
    // For "KOPIE  143" word is 0, blank 5 and rest 7, giving "143"; a lone "BEENDEN" has no blank
    // and gives an empty string.
    const size_t word = raw.find_first_not_of(' ');
    const size_t blank = word == std::string::npos ? word : raw.find(' ', word);
    const size_t rest = blank == std::string::npos ? blank : raw.find_first_not_of(' ', blank);
    *typed = rest == std::string::npos ? std::string() : raw.substr(rest);
  }
  return line;
}

bool AskYes() {
  ShowPromptLine();
  return IsYes(ReadCommand());
}

void DrawMenuScreen() {
  ShowBanner(msg::kMenuSubtitle);
  WriteLine(text::kMenuLine3);
  WriteLine(text::kMenuLine4);
  WriteLine(text::kMenuLine5);
  WriteLine(text::kMenuLine6);
  WriteLine(text::kMenuLine7);
  WriteLine();
  WriteLine();
  ShowHelpBlock(GeneralHelp());
  ShowFirstStepsIfUnprepared();
}

// Expects no leading blank, which would make the command word itself the argument. "KOPIE 143"
// gives "143"; no argument gives an empty string.
std::string ArgumentWord(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {};
  const size_t start = line.find_first_not_of(' ', blank);
  if (start == std::string_view::npos) return {};
  const size_t end = line.find(' ', start);
  std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
  return std::string(word.substr(0, kArgumentMax));
}

}  // namespace kv::menu
