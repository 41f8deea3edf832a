/*
 * Runs the document copy; a reported error changes exit status 0.
 */
#include "common/error_flag.h"
#include "copydoc/copy_program.h"

int main() { return kv::ExitStatusAfterRun(kv::RunCopyProgram()); }
