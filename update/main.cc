#include <clocale>

#include "common/error_flag.h"
#include "update/update_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::ExitStatusAfterRun(kv::RunUpdateProgram());
}
