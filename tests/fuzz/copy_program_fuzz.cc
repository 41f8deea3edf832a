// The document copy program kvnew, whole: the work file of any content into
// the TERM.KV0 chain of the new document named by station row 0 of an
// ACCESS.KV0 of any content.
//
// Input: sections KVSYS.COM (empty: the delivered one), the five database
// files, WORK0.TXT, host file faults (see
// fuzz::ArmFaults).
#include <cstdint>
#include <string>

#include "copydoc/copy_program.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 256 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 8);
  fuzz::FreshProgramDir(parts[0]);
  fuzz::WriteDatabase(parts, 1);
  fuzz::WriteIfGiven("A/WORK0.TXT", parts[6]);
  fuzz::ArmFaults(parts[7]);
  fuzz::ScopedConsole console("");
  RunCopyProgram();
  return 0;
}
