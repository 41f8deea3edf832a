// The words of one document text, read from its chain of text blocks in
// TERM.KV0 or DOC.KV0.
//
// A word is a run of word characters (class 10) in mapped form, cut to 20
// characters. Inside a word a connector (class 1) between two word
// characters and a number separator (class 2) between two digits are kept; a
// hyphenation mark (class 3) after a word character is dropped and the word
// goes on with the next word character, also across a line end and the
// blanks after it. Class 4 characters are skipped as if absent. Text between
// "$(" and "$)" is not read. The text ends with its chain or with the
// character after a 0x1A; it is read from its first byte (header and title
// line included).
//
// Every word is also a place of the text: its offset is the number of text
// bytes before its first character (247 to a block), its end the offset just
// past the last word character read for it (a word cut to 20 characters ends
// where the run of word characters ends). The search reads the words of a
// text with NextPlace, so that it finds and marks what the index took in.
#ifndef KV_DB_TOKENIZER_H_
#define KV_DB_TOKENIZER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "db/database.h"
#include "db/text_chain.h"
#include "db/text_reader.h"
#include "platform/record_file.h"

namespace kv {

// A word keeps its first 20 characters.
inline constexpr size_t kMaxWordChars = 20;

// A word of a text and where it stands.
struct TextPlace {
  std::span<const uint8_t> word;  // the mapped characters, valid until the next call
  uint32_t offset = 0;            // text bytes before its first character
  uint32_t end = 0;               // offset just past its last character
};

class Tokenizer {
 public:
  using Emit = std::function<void(std::span<const uint8_t> word)>;

  // `file` is TERM.KV0 or DOC.KV0, open; the error reports show the name it
  // was opened with. The characters go through the tables of `config` (the
  // configuration loaded when the tokenizer is made, unless another is
  // given).
  explicit Tokenizer(RecordFile& file, const Configuration& config = Config());

  // Calls `emit` for every word (1 to 20 characters) of the text whose first
  // block is record `first` (0 = no text). A failed read or a damaged chain
  // (db::ChainReader) is reported and ends the text (error flag set).
  void Extract(uint16_t first, const Emit& emit);

  // The same words one by one: Start a text at record `first`, at a first
  // block the caller has read from record `record`, or in memory (the bytes
  // of `text`, which must outlive the reading; the text ends with them or at
  // a 0x1A); then NextPlace until it returns false (the text's end, or a
  // reported error).
  void Start(uint16_t first);
  void StartAt(uint16_t record, const db::Block& first_block);
  void StartText(std::span<const uint8_t> text);
  bool NextPlace(TextPlace& place);

  // Makes `c` a word character that stands for itself (the wildcards of a
  // search phrase cut by the rules of the texts).
  void MakeWordChar(uint8_t c);

 private:
  void Begin();
  void ReadChar();
  void StepBack() {
    --position_;
    --offset_;
  }
  void NoteWordChar() { end_offset_ = offset_; }
  void Append(uint8_t mapped) {
    if (length_ < kMaxWordChars) word_[length_++] = mapped;
  }
  bool Fail();

  db::ChainReader chain_;
  bool in_memory_ = false;
  const uint8_t* text_ = nullptr;  // the text bytes of the current block (or the memory text)
  size_t text_size_ = 0;
  // ThroughTables() of every byte.
  std::array<TextChar, 256> chars_{};
  TextChar end_char_;

  size_t position_ = db::kTextCapacity;
  uint32_t offset_ = 0;  // text bytes read so far, up to and including the current one
  uint32_t start_offset_ = 0;
  uint32_t end_offset_ = 0;
  bool skip_ = false;
  bool end_ = false;
  bool done_ = true;
  TextChar current_;
  TextChar previous_;
  std::array<uint8_t, kMaxWordChars> word_{};
  size_t length_ = 0;
};

}  // namespace kv

#endif  // KV_DB_TOKENIZER_H_
