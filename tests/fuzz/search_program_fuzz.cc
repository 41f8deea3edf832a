// The search program kvmain, whole: start-up on a database of any content
// (ACCESS.KV0, DOC.KV0, TERM.KV0, DUMMY1.KV0, INV.KV0), the session file
// BOOL.KV0 of an earlier session, and the typed commands until they end.
//
// Input: sections KVSYS.COM (empty: the delivered one), the five database
// files, BOOL.KV0, typed lines, host file faults (see fuzz::ArmFaults), the
// work file WORK0.TXT that VERaendern handed to the word processor.
#include <cstdint>
#include <string>

#include "search/search_program.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size > 256 * 1024) return 0;
  const auto parts = fuzz::SplitSections(data, size, 10);
  fuzz::FreshProgramDir(parts[0]);
  fuzz::WriteDatabase(parts, 1);
  fuzz::WriteIfGiven("A/BOOL.KV0", parts[6]);
  fuzz::WriteIfGiven("A/WORK0.TXT", parts[9]);
  fuzz::ArmFaults(parts[8]);
  fuzz::ScopedConsole console(parts[7]);
  RunSearchProgram();
  return 0;
}
