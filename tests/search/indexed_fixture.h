// Databases indexed by the update program itself, for the tests of phrases,
// marks and context lines, and whole search sessions on them.
#ifndef KV_TESTS_SEARCH_INDEXED_FIXTURE_H_
#define KV_TESTS_SEARCH_INDEXED_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

// On drive A of the current program directory: a prepared data disk with
// the stop words `stop_words`, the texts as documents 5, 6, ... and the
// update run until nothing is pending.
void IndexTexts(const std::vector<std::string>& texts, std::string_view stop_words);

// Runs the search program on `input` (lines separated by "\n"; BEENDEN
// follows) and returns its screen; with `terminal` the console counts as a
// terminal.
std::string SearchScreen(const std::string& input, bool terminal = false);

}  // namespace kv::test

#endif  // KV_TESTS_SEARCH_INDEXED_FIXTURE_H_
