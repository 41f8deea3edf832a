/*
 * Passes the arguments after the program name to RunCli and returns its exit status.
 */
#include <string>
#include <vector>

#include "cli/cli_program.h"

int main(int argc, char** argv) {
  return kv::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
