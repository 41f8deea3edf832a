// The update tests' readers of word files, beside the shared database
// helpers (tests/support/database_fixture.h).
#ifndef KV_TESTS_UPDATE_UPDATE_FIXTURE_H_
#define KV_TESTS_UPDATE_UPDATE_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/database_fixture.h"
#include "update/word_record.h"

namespace kv::test {

// All records of a word file, end record included.
std::vector<WordRecord> ReadWordFile(std::string_view name = "A:KEYWORDS.KV0");

// A word record as text for readable comparisons: "WORD/doc/kind".
std::string Describe(const WordRecord& record);
std::vector<std::string> Describe(const std::vector<WordRecord>& records);

}  // namespace kv::test

#endif  // KV_TESTS_UPDATE_UPDATE_FIXTURE_H_
