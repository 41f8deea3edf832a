#include <clocale>

#include "common/error_flag.h"
#include "copydoc/copy_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::ExitStatusAfterRun(kv::RunCopyProgram());
}
