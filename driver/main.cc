// kv: follows the batch files of the system (see driver/driver.h).
#include <clocale>

#include "driver/driver.h"

int main() {
  setlocale(LC_ALL, "");
  return kv::RunDriver();
}
