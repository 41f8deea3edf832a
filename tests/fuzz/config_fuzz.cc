// KVSYS.COM: the configuration image of any length and content, loaded as
// every program loads it, then every reader of it: the accessors, the file
// names made from it, the terminal sequences and the cursor placeholders.
#include <cstdint>
#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/screen.h"
#include "platform/host_path.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  if (size == 0) return 0;  // the delivered configuration is not what is fuzzed here
  fuzz::FreshProgramDir(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::ScopedConsole console("");
  if (!LoadConfiguration()) return 0;
  InitDiskSelection();
  const Configuration& c = Config();
  for (int ch = 0; ch < 256; ++ch) {
    const auto b = static_cast<uint8_t>(ch);
    (void)c.DisplayChar(b);
    (void)c.CharClass(b);
    (void)c.MappedChar(b);
    (void)c.TitleChar(b);
  }
  for (char d = 'A' - 1; d <= 'Q'; ++d) (void)c.IsDataDisk(d);
  (void)c.DefaultDisk();
  (void)c.SaveLineEndCrOnly();
  (void)c.WordProcessor();
  (void)c.LinePrefix();
  (void)c.DocumentSeparator();
  (void)c.SeparatorLabel();
  (void)c.HeaderSkip();
  (void)c.GeneratedLineEnd();
  (void)HostPath(DbName("ACCESS.KV0"));
  (void)HostPath(WorkFileName());
  (void)ParseSystemName(WorkFileName());

  StartTerminal();
  ShowBanner("  Fuzz");
  for (unsigned row = 0; row < 256; row += 23) {
    for (unsigned col = 0; col < 256; col += 37) {
      SetCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    }
  }
  ClearLine(24);
  ClearScreen();
  EraseLineEnd();
  WritePrompt();
  EndTerminal();
  return 0;
}
