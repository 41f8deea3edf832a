#include <clocale>

#include "platform/interrupt.h"
#include "search/search_program.h"

int main() {
  setlocale(LC_ALL, "");
  kv::CatchInterrupts();  // Ctrl-C cancels the running command
  return kv::RunSearchProgram();
}
