#include "copydoc/copy_program.h"

int main() { return kv::RunCopyProgram(); }
