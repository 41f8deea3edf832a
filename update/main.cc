#include <clocale>

#include "update/update_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunUpdateProgram();
}
