// The search program kvmain: the interactive search of one database.
#ifndef KV_SEARCH_SEARCH_PROGRAM_H_
#define KV_SEARCH_SEARCH_PROGRAM_H_

#include <string_view>

#include "search/session.h"

namespace kv {

// Runs the whole program: start-up, command loop, end (KV1.BAT case 6 back to
// the main menu, or case 7 on to the word processor after VERaendern).
int RunSearchProgram();

// The three stages of RunSearchProgram after the configuration is loaded.
// Start-up: terminal, banner, session file BOOL.KV0, help screen, database
// files, the update and index checks, the copy back after VERaendern; a
// fatal error ends in the error pause.
void StartUp(SearchSession& session);
// Prompts, validates and dispatches until BEENDEN, a VERaendern that handed a
// document out, a fatal error or the end of input.
void CommandLoop(SearchSession& session);
// One turn of the loop: prompt, keyword matching, gates, dispatch.
void ProcessCommand(SearchSession& session);
// True once the loop ends: BEENDEN, a VERaendern that handed a document out,
// or a fatal error.
bool LoopEnded(const SearchSession& session);
// Session file kept or deleted, headers written back, files closed, KV1.BAT.
void EndSearch(SearchSession& session);

// The keyword table of the command loop; the position of the matching entry
// is the command code. The lower-case entries are never matched by typed
// (capitalised) input; "i" holds the place of code 21, which no command
// has.
inline constexpr std::string_view kCommandTable =
    "FINDEN$UND$NICHT$ODER$VER$v$z$ZEIGEN$L\231SCHEN$l$ABSP$s$TITEL$"
    "ENT$GESCH$INDEX$HILFE$BEENDEN$SYN$s$i$KONTEXT$$";

// Splits a normalised command line into command word and argument (the next
// word, hyphens removed, at most 20 characters) and sets the prefix length.
void ExtractArgument(CommandState& command);

// Applies the gates to session.command.code in their order (index-update
// mode, argument, numbered variants, selection, resume position). A refused
// command gets code 21 and one line of text.
void ValidateCommand(SearchSession& session);

// The help screen (HILFE, and at start).
void ShowHelp();

}  // namespace kv

#endif  // KV_SEARCH_SEARCH_PROGRAM_H_
