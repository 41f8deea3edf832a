#include "common/error_flag.h"
#include "platform/interrupt.h"
#include "search/search_program.h"

int main() {
  kv::CatchInterrupts();  // Ctrl-C cancels the running command
  return kv::ExitStatusAfterRun(kv::RunSearchProgram());
}
