#include <clocale>

#include "common/error_flag.h"
#include "platform/interrupt.h"
#include "search/search_program.h"

int main() {
  setlocale(LC_ALL, "");
  kv::CatchInterrupts();  // Ctrl-C cancels the running command
  return kv::ExitStatusAfterRun(kv::RunSearchProgram());
}
