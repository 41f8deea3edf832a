// The free-record map of DOC.KV0: a DOC.KV0 of any content (directory in
// record 4, map blocks wherever the directory points) and a sequence of map
// operations from the input.
//
// Input: sections DOC.KV0, operations (5 bytes each: letter, n LE, last LE).
#include <cstdint>
#include <string>

#include "common/command.h"
#include "db/database.h"
#include "db/free_map.h"
#include "platform/record_file.h"
#include "tests/db/free_map_letters.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 2);
  if (parts[0].size() > 128 * db::kBlockSize) return 0;
  fuzz::FreshProgramDir();
  fuzz::UseDefaultConfiguration();
  fuzz::ScopedConsole console("");
  fuzz::WriteHostFile("A/DOC.KV0", parts[0]);
  RecordFile doc;
  const std::string name = DbName(db::kDocFile);
  if (doc.Open(name, db::kBlockSize) != kOk) return 0;
  db::Block directory{};
  const auto* ops = reinterpret_cast<const uint8_t*>(parts[1].data());
  // The highest record is kept small, so that growing the file stays cheap.
  constexpr uint16_t kHighest = 4096;
  for (size_t at = 0; at + 5 <= parts[1].size() && at < 5 * 64; at += 5) {
    static constexpr char kOps[] = {'R', 'W', 'I', 'S', 'X'};
    const char op = kOps[ops[at] % 5];
    uint16_t n = static_cast<uint16_t>(ops[at + 1] | (ops[at + 2] << 8));
    uint16_t last = static_cast<uint16_t>((ops[at + 3] | (ops[at + 4] << 8)) % (kHighest + 1));
    const db::MapStatus status = test::FreeMap(op, doc, directory, n, last, kHighest);
    if (op == 'S' && status == db::MapStatus::kOk && (n < 5 || n > kHighest)) __builtin_trap();
  }
  doc.Close();
  return 0;
}
