#include "common/error_flag.h"
#include "menu/menu_program.h"
#include "platform/interrupt.h"

int main() {
  kv::CatchInterrupts();  // Ctrl-C cancels the running command
  return kv::ExitStatusAfterRun(kv::RunMenuProgram());
}
