// The index update program kvupd, whole: two runs on a database of any
// content (ACCESS.KV0 with its pending list, DOC.KV0, TERM.KV0, DUMMY1.KV0,
// the old INV.KV0) with stop-word and synonym files.
//
// Input: sections KVSYS.COM (empty: the delivered one), the five database
// files, STOPWORD.TXT, SYNONYM.TXT, host file faults (see
// fuzz::ArmFaults).
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_env.h"
#include "update/update_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 256 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 9);
  fuzz::FreshProgramDir(parts[0]);
  fuzz::WriteDatabase(parts, 1);
  fuzz::WriteIfGiven("A/STOPWORD.TXT", parts[6]);
  fuzz::WriteIfGiven("A/SYNONYM.TXT", parts[7]);
  fuzz::ArmFaults(parts[8]);
  fuzz::ScopedConsole console("");
  RunUpdateProgram();
  // A second run takes what the first left: the rest of the pending list and
  // the index it wrote.
  RunUpdateProgram();
  return 0;
}
