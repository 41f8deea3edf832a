/*
 * Runs the update and turns its result into the process's exit status.
 */
#include "common/error_flag.h"
#include "update/update_program.h"

int main() { return kv::ExitStatusAfterRun(kv::RunUpdateProgram()); }
