// The installation program kvinst, whole: KVSYS.COM of any content and the
// typed answers until they end.
//
// Input: sections KVSYS.COM (empty: the delivered one), typed lines.
#include <cstdint>
#include <string>

#include "install/install_program.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 64 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 2);
  fuzz::FreshProgramDir(parts[0]);
  fuzz::ScopedConsole console(parts[1]);
  RunInstallProgram();
  return 0;
}
