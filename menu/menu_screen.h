// The fixed screen of the main menu program: help block from line 13, the
// prompt on line 18, the message line 20, and the menu screen itself.
#ifndef KV_MENU_MENU_SCREEN_H_
#define KV_MENU_MENU_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "menu/help_texts.h"

namespace kv::menu {

inline constexpr uint8_t kHelpLine = 13;
inline constexpr uint8_t kPromptLine = 18;
inline constexpr uint8_t kMessageLine = 20;

// Clears line 13, then writes each text followed by a line end and an erase
// of the next line (the block covers lines 13 to 16 and clears 17).
void ShowHelpBlock(const HelpBlock& block);
// Clears line 20, rings the bell and writes `message` (no line end).
void ShowMessage(std::string_view message);
// Clears line 18 and writes "Datenplatte: <d>. Befehl eingeben: ".
void ShowPromptLine();
// The prompt, then one command line read and normalised, then line 20
// cleared. With `typed`, that is set to the rest of the line as typed after
// its first word (blanks around it removed, letters and blanks inside kept).
std::string ReadPromptedCommand(std::string* typed = nullptr);
// The yes/no question: the prompt, a command line, true only for a prefix of JA.
bool AskYes();

// Banner of the main screen, the command lines and the general help.
void DrawMenuScreen();

// The argument word of a command line: after its first blank, further blanks
// skipped, up to the next blank or the end; cut to 20 characters.
inline constexpr size_t kArgumentMax = 20;
std::string ArgumentWord(std::string_view line);

}  // namespace kv::menu

#endif  // KV_MENU_MENU_SCREEN_H_
