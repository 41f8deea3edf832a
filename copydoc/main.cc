#include <clocale>

#include "copydoc/copy_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunCopyProgram();
}
