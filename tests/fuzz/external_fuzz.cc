// LESE's external files: the file name patterns typed by the user, and the
// byte reader that splits a file into documents at the separator.
//
// Input: sections external file, separator (at most 6 bytes used, as the
// configuration holds), patterns (one per line).
#include <cstdint>
#include <string>

#include "common/command.h"
#include "db/database.h"
#include "menu/external_files.h"
#include "platform/record_file.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 3);
  if (parts[0].size() > 64 * 1024) return 0;
  fuzz::FreshProgramDir();
  fuzz::UseDefaultConfiguration();
  fuzz::ScopedConsole console("");
  fuzz::WriteHostFile("A/EXTERN.TXT", parts[0]);
  fuzz::WriteHostFile("A/OTHER.DAT", "x");
  fuzz::WriteHostFile("A/NOEXT", "y");

  std::string_view patterns = parts[2];
  for (int n = 0; n < 16 && !patterns.empty(); ++n) {
    const size_t end = patterns.find('\n');
    const std::string_view pattern = patterns.substr(0, end);
    for (size_t i = 0; i < 4; ++i) {
      if (!menu::FindExternalFile(pattern, i)) break;
    }
    if (end == std::string_view::npos) break;
    patterns.remove_prefix(end + 1);
  }

  RecordFile file;
  if (file.Open("A:EXTERN.TXT", db::kWorkRecordSize) != kOk) return 0;
  menu::ExternalReader reader(file, parts[1].substr(0, 6));
  // Every call consumes at least one byte, and past the end the file reads
  // as 0x1A: more calls than bytes (plus one record) is an endless loop.
  const size_t limit = parts[0].size() + 2 * db::kWorkRecordSize;
  size_t calls = 0;
  while (!reader.end_of_file()) {
    (void)reader.Next();
    if (reader.end_of_document()) reader.StartDocument();
    if (++calls > limit) __builtin_trap();
  }
  file.Close();
  return 0;
}
