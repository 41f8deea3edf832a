/*
 * Builds a database by running the update program over the given texts, then runs search sessions
 * on it, with each program run reading its input from a fresh scripted console.
 */
#include "tests/search/indexed_fixture.h"

#include "common/error_flag.h"
#include "platform/console.h"
#include "search/search_program.h"
#include "tests/support/database_fixture.h"
#include "tests/support/test_env.h"
#include "update/update_program.h"

namespace kv::test {

namespace {

// The console is static because SetConsole gets its address and callers read it after the return;
// the next call overwrites its output.
StringConsole& RunConsole(const std::string& input) {
  static StringConsole console;
  console = StringConsole(input);
  SetConsole(&console);
  ResetRunState();
  return console;
}

}  // namespace

void IndexTexts(const std::vector<std::string>& texts, std::string_view stop_words) {
  PrepareDataDisk();
  WriteSystemFile("A:STOPWORD.TXT", stop_words);
  for (const std::string& text : texts) AddDocument(text);
  // One run may leave work pending; the main menu in KV1.BAT marks the end.
  for (int runs = 0; runs < 8; ++runs) {
    RunConsole(std::string(20, '\n'));
    RunUpdateProgram();
    if (ReadFileBytes("KV1.BAT") == "KVMENY\r\nKV0\r\n") return;
  }
  ADD_FAILURE() << "the update did not come to its end";
}

std::string SearchScreen(const std::string& input, bool terminal) {
  StringConsole& console = RunConsole(input + "\nB\n");
  console.SetTerminal(terminal);
  RunSearchProgram();
  return console.output();
}

}  // namespace kv::test
