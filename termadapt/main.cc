#include <clocale>

#include "termadapt/adapt_program.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunAdaptProgram();
}
