// KVDRIVES.MAP, the drive map of the host layer, and system names: the map
// from the input, then the resolution of the names of the input's second
// section (one per line) and of fixed names on every drive.
//
// Only names are resolved here; nothing is opened, created or removed, so a
// map that names host folders outside the program directory does no harm.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/host_path.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 2);
  fuzz::FreshProgramDir();
  ::mkdir("B", 0755);
  fuzz::WriteIfGiven(kDriveMapFile, parts[0]);
  fuzz::WriteHostFile("A/DOC.KV0", "x");
  for (char d = '@'; d <= 'Q'; ++d) {
    (void)DriveFolder(d);
    std::string name(1, d);
    name += ":DOC.KV0";
    (void)HostPath(name);
  }
  (void)DriveFolder(0);
  std::string_view names = parts[1];
  for (int n = 0; n < 64 && !names.empty(); ++n) {
    const size_t end = names.find('\n');
    const std::string_view name = names.substr(0, end);
    (void)ParseSystemName(name);
    (void)HostPath(name);
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return 0;
}
