// The terminal adaptation program kvadapt, whole: the terminal list
// KVTERM.DAT of any content, the KVSYS.COM of the copy on drive A of any
// content, and the typed answers until they end.
//
// Input: sections KVTERM.DAT, A:KVSYS.COM, typed lines.
#include <cstdint>
#include <string>

#include "termadapt/adapt_program.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 64 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 3);
  fuzz::FreshProgramDir();
  fuzz::WriteIfGiven("KVTERM.DAT", parts[0]);
  fuzz::WriteIfGiven("A/KVSYS.COM", parts[1]);
  fuzz::ScopedConsole console(parts[2]);
  RunAdaptProgram();
  return 0;
}
