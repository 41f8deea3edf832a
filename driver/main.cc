// kv: follows the batch files of the system (see driver/driver.h).

#include "driver/driver.h"

int main() { return kv::RunDriver(); }
