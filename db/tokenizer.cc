/*
 * Cuts a text into words with their byte offsets, reading ahead of the caller. Each start method
 * sets the source and calls Begin(), which reads the first character; NextPlace() then gathers a
 * run and leaves current_ on the character to examine next. ReadChar() is what moves forward: it
 * fetches blocks from the chain, passes over skipped text and keeps previous_ for the rules that
 * look back.
 */
#include "db/tokenizer.h"

#include "common/config.h"
#include "common/error_flag.h"

namespace kv {

namespace {

bool IsDigit(uint8_t mapped) { return mapped >= '0' && mapped <= '9'; }

}  // namespace

Tokenizer::Tokenizer(RecordFile& file, const Configuration& config)
    : chain_(file), end_char_(EndChar(config)) {
  for (size_t raw = 0; raw < chars_.size(); ++raw) {
    chars_[raw] = ThroughTables(static_cast<uint8_t>(raw), config);
  }
}

// Call this before starting a text, because Begin() already reads the first character through
// chars_. The change stays for later texts.
void Tokenizer::MakeWordChar(uint8_t c) {
  chars_[c].translated = c;
  chars_[c].mapped = c;
  chars_[c].cls = kClassWord;
}

void Tokenizer::Extract(uint16_t first, const Emit& emit) {
  Start(first);
  TextPlace place;
  while (NextPlace(place)) emit(place.word);
}

void Tokenizer::Begin() {
  end_ = false;
  done_ = false;
  current_ = chars_[kCharCr];
  previous_ = current_;
  skip_ = false;
  offset_ = 0;
  ReadChar();
}

void Tokenizer::Start(uint16_t first) {
  in_memory_ = false;
  chain_.Start(first);
  text_ = nullptr;
  text_size_ = 0;
  position_ = 0;
  Begin();
}

void Tokenizer::StartAt(uint16_t record, const db::Block& first_block) {
  in_memory_ = false;
  chain_.StartAt(record, first_block);
  text_ = chain_.text().data();
  text_size_ = db::kTextCapacity;
  position_ = 0;
  Begin();
}

void Tokenizer::StartText(std::span<const uint8_t> text) {
  in_memory_ = true;
  text_ = text.data();
  text_size_ = text.size();
  position_ = 0;
  Begin();
}

bool Tokenizer::NextPlace(TextPlace& place) {
  while (!done_) {
    length_ = 0;
    bool have_word = false;
    if (current_.cls == kClassWord) {
      // offset_ already counts the current character.
      start_offset_ = offset_ - 1;
      NoteWordChar();
      Append(current_.mapped);
      do {
        ReadChar();
        switch (current_.cls) {
          case kClassWord:
            NoteWordChar();
            Append(current_.mapped);
            break;
          case kClassConnector:
            if (previous_.cls == kClassWord) {
              const TextChar connector = current_;
              ReadChar();
              if (current_.cls == kClassWord) {
                NoteWordChar();
                Append(connector.mapped);
                Append(current_.mapped);
              }
            }
            break;
          case kClassNumberSeparator:
            if (IsDigit(previous_.mapped)) {
              const TextChar separator = current_;
              ReadChar();
              if (IsDigit(current_.mapped)) {
                NoteWordChar();
                Append(separator.mapped);
                Append(current_.mapped);
              } else {
                // Not a number: this character is read again after the word.
                current_.cls = kClassNumberSeparator;
                // With the point as number separator, the A of 12.A is read at offset 3, given
                // back here and read again below, so it can start a word of its own. The class set
                // above ends the word 12.
                StepBack();
              }
            }
            break;
          case kClassHyphen:
            if (previous_.cls == kClassWord) {
              ReadChar();
              if (current_.translated == kCharCr) {
                // A translated line feed has become a blank, so this also passes the LF of CR LF.
                // With the hyphen in class 3, "Spra-", CR LF, two blanks and "che" give one word
                // of seven characters from offset 0 to end 12.
                do {
                  ReadChar();
                } while (current_.translated == kCharBlank);
              }
              if (current_.cls == kClassWord) {
                NoteWordChar();
                Append(current_.mapped);
              }
            }
            break;
          default:
            break;
        }
      } while (current_.cls == kClassWord);
      place.word = std::span<const uint8_t>(word_).first(length_);
      place.offset = start_offset_;
      place.end = end_offset_;
      have_word = true;
    }
    ReadChar();
    // A word in hand is still returned when this read meets the end; the next call then gives
    // false.
    if (end_ || ErrorFlag()) done_ = true;
    if (have_word) return true;
  }
  return false;
}

bool Tokenizer::Fail() {
  end_ = true;
  // end_char_ is never a word character or a skipped one, so the loops in NextPlace() stop on it.
  current_ = end_char_;
  return false;
}

void Tokenizer::ReadChar() {
  do {
    if (current_.cls != kClassSkipped) previous_ = current_;
    if (position_ >= text_size_) {
      if (in_memory_ || !chain_.HasNext() || ErrorFlag() || !chain_.Next()) {
        Fail();
        return;
      }
      text_ = chain_.text().data();
      text_size_ = db::kTextCapacity;
      position_ = 0;
    }
    current_ = chars_[text_[position_]];
    ++position_;
    ++offset_;
    if (previous_.translated == '$') {
      if (current_.translated == '(') {
        skip_ = true;
        current_ = chars_[kCharBlank];
      } else if (current_.translated == ')') {
        // The closing mark comes out as a blank: for a$(x$)b the caller sees a, $, a blank and b.
        skip_ = false;
        current_ = chars_[kCharBlank];
      }
    } else if (previous_.translated == kCharEnd) {
      // This ends the text inside a skipped passage too, where no closing mark has come.
      end_ = true;
      return;
    }
  } while (skip_ || current_.cls == kClassSkipped);
}

}  // namespace kv
