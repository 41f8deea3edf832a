/*
 * Hands the arguments after the program name to RunExport and returns its status.
 */
#include <string>
#include <vector>

#include "export/export_program.h"

int main(int argc, char** argv) {
  return kv::exporter::RunExport(std::vector<std::string>(argv + 1, argv + argc));
}
