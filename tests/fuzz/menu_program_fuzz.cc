// The main menu kvmeny, whole: a database of any content, an external file
// for LESE (A:EXTERN.TXT) and the typed commands and answers until they end.
//
// Input: sections KVSYS.COM (empty: the delivered one), the five database
// files, EXTERN.TXT, typed lines, host file faults (see
// fuzz::ArmFaults).
#include <cstdint>
#include <string>

#include "menu/menu_program.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 256 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 9);
  fuzz::FreshProgramDir(parts[0]);
  fuzz::WriteDatabase(parts, 1);
  fuzz::WriteIfGiven("A/EXTERN.TXT", parts[6]);
  fuzz::ArmFaults(parts[8]);
  fuzz::ScopedConsole console(parts[7]);
  RunMenuProgram();
  return 0;
}
