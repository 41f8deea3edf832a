#include <clocale>

#include "search/search_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunSearchProgram();
}
