#include <clocale>

#include "install/install_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunInstallProgram();
}
