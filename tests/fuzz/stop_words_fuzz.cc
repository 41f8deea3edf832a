// The stop-word file STOPWORD.TXT as the index update reads it, then lookups
// of the words read and of words from the input.
//
// Input: sections stop-word file, header skip count (first two bytes, LE).
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/command.h"
#include "db/stop_words.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 2);
  fuzz::PrepareTextFile("A/STOPWORD.TXT", parts[0], parts[1]);
  fuzz::ScopedConsole console("");
  StopWordTable table;
  table.Read(DbName("STOPWORD.TXT"));
  for (size_t i = 1; i <= table.count(); ++i) (void)table.Contains(table.entry(i));
  StopWord word;
  word.fill(' ');
  for (size_t at = 0; at + kStopWordChars <= parts[0].size() && at < 4096; at += 3) {
    std::copy_n(parts[0].begin() + static_cast<std::ptrdiff_t>(at), kStopWordChars, word.begin());
    (void)table.Contains(word);
  }
  return 0;
}
