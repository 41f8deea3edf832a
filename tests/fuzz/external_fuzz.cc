// LESE's external files: the file name patterns typed by the user, and the
// loading of a file in the system's form, and the byte reader that splits
// it into documents at the separator.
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

  fuzz::WriteHostFile("A/WORK0.TXT", "w");
  for (const char* own : {"A:EXTERN.TXT", "A:WORK0   .TXT", "A:DOC     .KV0"}) {
    (void)menu::IsSystemFile(own);
  }

  RecordFile file;
  if (file.Open("A:EXTERN.TXT", db::kWorkRecordSize) != kOk) return 0;
  menu::ExternalText loaded;
  if (!menu::LoadExternalText(file, loaded)) return 0;
  const std::string& text = loaded.text;
  // Transliteration can make the text longer, but not without bound.
  if (text.size() > 64 * parts[0].size() + 1) __builtin_trap();
  menu::ExternalReader reader(text, parts[1].substr(0, 6));
  // Every call consumes at least one byte, and past the end the text reads
  // as 0x1A: more calls than bytes (plus one) is an endless loop.
  const size_t limit = text.size() + 2;
  size_t calls = 0;
  while (!reader.end_of_file()) {
    (void)reader.Next();
    if (reader.end_of_document()) reader.StartDocument();
    if (++calls > limit) __builtin_trap();
  }
  file.Close();
  return 0;
}
