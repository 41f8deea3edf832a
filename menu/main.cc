#include <clocale>

#include "menu/menu_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunMenuProgram();
}
