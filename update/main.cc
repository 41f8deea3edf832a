#include "update/update_program.h"

int main() { return kv::RunUpdateProgram(); }
