/*
 * Reads a word file into records and turns records into short texts, so that a test can compare a
 * whole file with a list of strings.
 */
#include "tests/update/update_fixture.h"

#include <algorithm>

#include "platform/record_file.h"

namespace kv::test {

std::vector<WordRecord> ReadWordFile(std::string_view name) {
  std::vector<WordRecord> records;
  RecordFile f;
  if (f.Open(name, kWordRecordSize) != kOk) ADD_FAILURE() << "open " << name << " failed";
  for (uint32_t r = 0;; ++r) {
    WordRecord record;
    // Whatever makes a read fail ends the list.
    if (f.Read(r, record.bytes) != kOk) break;
    records.push_back(record);
  }
  return records;
}

std::string Describe(const WordRecord& record) {
  if (record.IsEnd()) return "<end>";
  // The limit keeps the copy within the character field when a record gives a larger length.
  std::string word(reinterpret_cast<const char*>(record.chars().data()),
                   std::min<size_t>(record.length(), kMaxWordChars));
  return word + "/" + std::to_string(record.document()) + "/" +
         std::string(1, static_cast<char>(record.kind()));
}

std::vector<std::string> Describe(const std::vector<WordRecord>& records) {
  std::vector<std::string> out;
  for (const WordRecord& r : records) out.push_back(Describe(r));
  return out;
}

}  // namespace kv::test
