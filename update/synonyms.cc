/*
 * Parses the synonym file with one character of lookahead and writes each group twice, as table
 * records and as word records. ReadSynonyms() holds the reader and the table and decides at the
 * end whether the output stays; the parser builds one group per ReadDefinition() from the tokens
 * of ReadToken(). Syntax errors set only failed_, so parsing goes on, while the error flag stops
 * it between definitions.
 */
#include "update/synonyms.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/text_reader.h"
#include "platform/directory.h"
#include "update/syntab_format.h"

namespace kv {

namespace {

constexpr std::string_view kNoSynonyms = "Keine Synonyme definiert";
constexpr std::string_view kSynonymsTaken = "Synonyme werden verarbeitet";
constexpr std::string_view kDefinitionError = "Fehler in der Synonymdefinition";
constexpr std::string_view kWordMissing = "Wort fehlt ";
constexpr std::string_view kEqualsMissing = "Gleichheitszeichen fehlt ";
constexpr std::string_view kSemicolonMissing = "Strichpunkt fehlt ";
constexpr std::string_view kInvalidChar = "Ung\201ltiges Zeichen ";
constexpr std::string_view kWordTooLong = "Wort zu lang ";
constexpr std::string_view kWordTooShort = "Wort zu kurz ";

struct Word {
  std::array<uint8_t, kSynChars> chars;
  size_t length = 0;
  Word() { chars.fill(kCharBlank); }
  std::span<const uint8_t> view() const { return std::span<const uint8_t>(chars).first(length); }
};

enum class Token { kInvalid, kWord, kEquals, kComma, kSemicolon, kEnd };

class SynonymParser {
 public:
  SynonymParser(TextCharReader& reader, RecordFile& syntab, WordFile& words)
      : reader_(reader), syntab_(syntab), words_(words) {}

  void Run() {
    // A blank as the first lookahead makes ReadToken() skip it and fetch the first real character
    // itself.
    current_char_ = ThroughTables(kCharBlank);
    while (token_ != Token::kEnd && !ErrorFlag()) ReadDefinition();
  }
  bool failed() const { return failed_; }

 private:
  void ReadToken();
  void ReadDefinition();
  void Report(std::string_view message);
  void WriteWordRecord(uint8_t kind);
  void WriteTableRecord(uint16_t record, const SyntabRecord& entry);

  TextCharReader& reader_;
  RecordFile& syntab_;
  WordFile& words_;

  TextChar current_char_;
  Token token_ = Token::kInvalid;
  Word current_;
  Word previous_;
  // The last table record number given out; it is raised before use, so numbering starts at 1.
  uint16_t group_counter_ = 0;
  uint16_t main_record_ = 0;
  uint16_t members_ = 0;
  // Held back until the semicolon, because the number of members is known only then.
  SyntabRecord main_entry_;
  bool failed_ = false;
};

// On entry and on return current_char_ is the first character not yet used. The end character is
// never used up, so a further call gives kEnd again.
void SynonymParser::ReadToken() {
  previous_ = current_;
  current_ = Word();
  token_ = Token::kInvalid;
  while (current_char_.translated == kCharBlank || current_char_.translated == kCharCr) {
    current_char_ = reader_.Next();
  }
  if (current_char_.cls == kClassWord) {
    bool too_long = false;
    do {
      if (current_.length < kSynChars) {
        current_.chars[current_.length++] = current_char_.mapped;
      } else {
        // Surplus characters are read but dropped: a run of 25 stays one token with one report
        // instead of leaving a second word of 5.
        too_long = true;
      }
      current_char_ = reader_.Next();
    } while (current_char_.cls == kClassWord);
    if (too_long) Report(kWordTooLong);
    if (current_.length == 1) Report(kWordTooShort);
    // A word of wrong length still counts as a word, so that it brings no further report of a
    // missing one.
    token_ = Token::kWord;
    return;
  }
  if (current_char_.translated == kCharEnd) {
    token_ = Token::kEnd;
    return;
  }
  switch (current_char_.translated) {
    case ',':
      token_ = Token::kComma;
      break;
    case ';':
      token_ = Token::kSemicolon;
      break;
    case '=':
      token_ = Token::kEquals;
      break;
    default:
      Report(kInvalidChar);
      break;
  }
  // An invalid character is passed over too; otherwise the next call would meet it again and
  // parsing would not move on.
  current_char_ = reader_.Next();
}

// For "AB = CD, EF;" as the first definition, AB takes record 1, CD and EF are written as records
// 2 and 3, and record 1 follows last with count 2. The next group starts at record 4.
void SynonymParser::ReadDefinition() {
  ReadToken();
  if (token_ == Token::kWord) {
    main_record_ = ++group_counter_;
    members_ = 0;
    main_entry_ = SyntabRecord();
    main_entry_.set_word(current_.view());
    main_entry_.set_main_record(main_record_);
    main_entry_.set_kind(kSynMain);
    WriteWordRecord(kKindMainWord);
  } else if (token_ != Token::kEnd) {
    // main_record_ and main_entry_ still hold the previous group here. What is written from them
    // does not last, since the report makes ReadSynonyms() drop all output.
    Report(kWordMissing);
  }
  if (token_ == Token::kEnd) return;

  ReadToken();
  if (token_ != Token::kEquals) Report(kEqualsMissing);

  do {
    ReadToken();
    if (token_ == Token::kWord) {
      ++group_counter_;
      ++members_;
      WriteWordRecord(kKindMember);
      SyntabRecord member;
      member.set_word(current_.view());
      member.set_main_record(main_record_);
      member.set_kind(kSynMember);
      member.set_count(members_);
      WriteTableRecord(group_counter_, member);
    } else {
      Report(kWordMissing);
    }
    ReadToken();
  } while (token_ == Token::kComma);

  if (token_ == Token::kSemicolon) {
    main_entry_.set_count(members_);
    WriteTableRecord(main_record_, main_entry_);
  } else {
    // Skipping to the next semicolon lets the following definition start at its main word; the
    // test for kEnd ends the loop when no semicolon comes.
    Report(kSemicolonMissing);
    while (token_ != Token::kSemicolon && token_ != Token::kEnd) ReadToken();
  }
}

// The message, the bell, the previous and the current word (20 characters
// each, the current one blank when the token read is no word).
void SynonymParser::Report(std::string_view message) {
  WriteLine(kDefinitionError);
  Write(message);
  Bell();
  Write(std::string_view(reinterpret_cast<const char*>(previous_.chars.data()), kSynChars));
  Write(" ");
  Write(std::string_view(reinterpret_cast<const char*>(current_.chars.data()), kSynChars));
  WriteLine();
  failed_ = true;
}

void SynonymParser::WriteWordRecord(uint8_t kind) {
  // Main word and members carry the same negative number, that of the main word: a group at record
  // 4 gives -4 throughout.
  words_.Append(WordRecord::Make(current_.view(), static_cast<int16_t>(-main_record_), kind));
}

void SynonymParser::WriteTableRecord(uint16_t record, const SyntabRecord& entry) {
  // Run() tests the error flag only between definitions, so the rest of a definition still comes
  // through here after a failed write.
  if (ErrorFlag()) return;
  CheckReadWrite(syntab_, syntab_.Write(record, entry.bytes));
}

}  // namespace

void ReadSynonyms(std::string_view synonym_name, std::string_view syntab_name, WordFile& words) {
  if (!FileExists(synonym_name)) {
    WriteLine(kNoSynonyms);
    return;
  }
  TextCharReader reader;
  if (!reader.Open(synonym_name)) return;
  RecordFile syntab;
  if (CheckOpen(syntab, syntab.Create(syntab_name, kSyntabRecordSize))) {
    SynonymParser parser(reader, syntab, words);
    parser.Run();
    if (parser.failed()) {
      WriteLine(kNoSynonyms);
      // Empties the whole word file, which is why the synonyms must be read before any document
      // word is appended.
      words.Restart();
      CloseChecked(syntab);
      DeleteFile(syntab_name);
    } else {
      WriteLine(kSynonymsTaken);
      CloseChecked(syntab);
    }
  }
  reader.Close();
}

}  // namespace kv
