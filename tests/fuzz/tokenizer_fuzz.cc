// Document texts through the tokenizer of the index update: a TERM.KV0 of
// any content, chains started at the records the input names, under display
// and character tables from the input.
//
// Input: sections TERM.KV0, tables (up to 768 bytes over the delivered display
// and character tables), first records (two bytes LE each; none: record 5).
#include <cstdint>
#include <string>

#include "common/bytes.h"
#include "common/command.h"
#include "db/tokenizer.h"
#include "platform/record_file.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 3);
  if (parts[0].size() > 256 * 256) return 0;
  fuzz::FreshProgramDir();
  fuzz::UseDefaultConfiguration();
  for (size_t i = 0; i < parts[1].size() && i < 768; ++i) {
    Config().image[kDisplayTableAt + i] = static_cast<uint8_t>(parts[1][i]);
  }
  fuzz::ScopedConsole console("");
  fuzz::WriteHostFile("A/TERM.KV0", parts[0]);
  RecordFile term;
  const std::string name = DbName("TERM.KV0");
  if (term.Open(name, 256) != kOk) return 0;
  Tokenizer tokenizer(term);
  size_t words = 0;
  const auto emit = [&](std::span<const uint8_t> word) {
    if (word.empty() || word.size() > 20) __builtin_trap();
    ++words;
  };
  const std::string_view firsts = parts[2];
  if (firsts.size() < 2) {
    tokenizer.Extract(5, emit);
  } else {
    for (size_t at = 0; at + 2 <= firsts.size() && at < 32; at += 2) {
      const auto* p = reinterpret_cast<const uint8_t*>(firsts.data());
      tokenizer.Extract(static_cast<uint16_t>(p[at] | (p[at + 1] << 8)), emit);
    }
  }
  term.Close();
  return 0;
}
