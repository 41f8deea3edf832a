// The readable terminal table from which the build makes KVTERM.DAT: parsed,
// encoded, and the encoded list read back by the adaptation program and
// offered in its selection dialog.
//
// Input: sections table text, typed lines for the dialog.
#include <cstdint>
#include <string>

#include "termadapt/adapt_program.h"
#include "termadapt/kvterm_format.h"
#include "termadapt/terminal_table.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 64 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 2);
  const term::TableParse parse = term::ParseTerminalTable(parts[0]);
  if (!parse.error.empty() || parse.terminals.empty()) return 0;
  const term::Bytes file = term::EncodeTerminalFile(parse.terminals);
  if (file.size() != (parse.terminals.size() + 1) * term::kRecordSize) __builtin_trap();
  fuzz::FreshProgramDir();
  fuzz::WriteHostFile(term::kTerminalFileName,
                      std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  fuzz::WriteHostFile("A/KVSYS.COM", std::string(kConfigSize, '\0'));
  fuzz::ScopedConsole console("A\n" + std::string(parts[1]));
  RunAdaptProgram();
  return 0;
}
