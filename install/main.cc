/*
 * Passes the installation routine's result straight on as the process exit status.
 */
#include "install/install_program.h"

int main() { return kv::RunInstallProgram(); }
