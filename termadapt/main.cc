/*
 * Runs the terminal adaptation program and returns its result as exit status.
 */
#include "termadapt/adapt_program.h"

int main() { return kv::RunAdaptProgram(); }
