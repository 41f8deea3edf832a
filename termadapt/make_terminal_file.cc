// kvmkterm: writes KVTERM.DAT from the readable terminal table.
//
//   kvmkterm TABLE OUTPUT
//
// A build tool, run by the build to produce bin/KVTERM.DAT from
// termadapt/terminals.txt; it is not one of the system's programs. A table
// with a fault is reported with its line number and nothing is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "termadapt/terminal_table.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvmkterm TABLE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kvmkterm: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kv::term::TableParse table = kv::term::ParseTerminalTable(text);
  if (!table.error.empty()) {
    std::fprintf(stderr, "kvmkterm: %s, %s\n", argv[1], table.error.c_str());
    return 1;
  }
  kv::term::Bytes file = kv::term::EncodeTerminalFile(table.terminals);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "kvmkterm: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
