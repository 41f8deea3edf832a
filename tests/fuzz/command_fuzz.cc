// Typed command lines: the console line reader, the normalisation under a
// character table taken from the input, keyword matching against a table from
// the input and against the search program's own table, and the search
// program's argument extraction and number argument, and a phrase cut from
// the typed bytes and looked for in them as in a text.
//
// Input: sections character table (up to 512 bytes over the delivered one),
// keyword table, typed line(s).
#include <cstdint>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/messages.h"
#include "db/tokenizer.h"
#include "search/phrase.h"
#include "search/search_program.h"
#include "search/session.h"
#include "tests/fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const auto parts = fuzz::SplitSections(data, size, 3);
  fuzz::UseDefaultConfiguration();
  for (size_t i = 0; i < parts[0].size() && i < 512; ++i) {
    Config().image[kCharTableAt + i] = static_cast<uint8_t>(parts[0][i]);
  }
  const std::string_view table = parts[1];
  const std::string_view typed = parts[2];

  fuzz::ScopedConsole console(typed);
  // Every typed line through the reader and the normalisation, as the
  // programs read them, until the input ends.
  for (int lines = 0; lines < 64 && !InputEnded(); ++lines) {
    const std::string line = ReadCommand();
    (void)MatchKeyword(line, table);
    (void)MatchKeyword(line, kCommandTable);
    (void)MatchKeyword(line, msg::kYesNoTable);
    (void)IsYes(line);
    SearchSession session;
    session.command.line = line;
    session.command.code = static_cast<uint8_t>(MatchKeyword(line, kCommandTable));
    ExtractArgument(session.command);
    uint16_t value = 0;
    (void)NumberArgument(session, value);
  }
  // The raw bytes, not cut to a console line.
  const std::string normalised = NormaliseCommand(typed);
  (void)MatchKeyword(normalised, table);
  (void)MatchKeyword(typed, table);
  (void)MatchKeyword(table, typed);

  Phrase phrase;
  if (ParsePhrase(TypedPhrase(typed), phrase)) {
    static RecordFile no_file;
    Tokenizer words(no_file);
    words.StartText({reinterpret_cast<const uint8_t*>(typed.data()), typed.size()});
    PhraseMatcher matcher(phrase);
    std::vector<HitRange> ranges;
    TextPlace place;
    while (words.NextPlace(place)) {
      if (place.offset >= place.end || place.end > typed.size()) __builtin_trap();
      matcher.Feed(place, ranges);
    }
  }
  return 0;
}
