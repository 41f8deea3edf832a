// The synonym file SYNONYM.TXT as the index update reads it: the groups to
// SYNTAB.KV0 and the word records to KEYWORDS.KV0.
//
// Input: sections synonym file, header skip count (first two bytes, LE).
#include <cstdint>
#include <string>

#include "common/command.h"
#include "tests/fuzz/fuzz_env.h"
#include "update/synonyms.h"
#include "update/syntab_format.h"
#include "update/word_file.h"
#include "update/word_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 2);
  fuzz::PrepareTextFile("A/SYNONYM.TXT", parts[0], parts[1]);
  fuzz::ScopedConsole console("");
  WordFile words(DbName(kKeywordsFile));
  if (!words.Create()) return 0;
  ReadSynonyms(DbName("SYNONYM.TXT"), DbName(kSyntabFile), words);
  words.Close();
  return 0;
}
