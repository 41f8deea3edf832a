#include "db/tokenizer.h"

#include "common/config.h"
#include "common/error_flag.h"

namespace kv {

namespace {

bool IsDigit(uint8_t mapped) { return mapped >= '0' && mapped <= '9'; }

}  // namespace

Tokenizer::Tokenizer(RecordFile& file, std::string_view name, const Configuration& config)
    : chain_(file, name), end_char_(EndChar(config)) {
  for (size_t raw = 0; raw < chars_.size(); ++raw) {
    chars_[raw] = ThroughTables(static_cast<uint8_t>(raw), config);
  }
}

void Tokenizer::Extract(uint16_t first, const Emit& emit) {
  end_ = false;
  current_ = chars_[kCharCr];
  previous_ = current_;
  chain_.Start(first);
  position_ = db::kTextCapacity;
  skip_ = false;

  ReadChar();
  do {
    length_ = 0;
    word_.fill(kCharBlank);
    if (current_.cls == kClassWord) {
      Append(current_.mapped);
      do {
        ReadChar();
        switch (current_.cls) {
          case kClassWord:
            Append(current_.mapped);
            break;
          case kClassConnector:
            if (previous_.cls == kClassWord) {
              const TextChar connector = current_;
              ReadChar();
              if (current_.cls == kClassWord) {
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
                Append(separator.mapped);
                Append(current_.mapped);
              } else {
                // Not a number: this character is read again after the word.
                current_.cls = kClassNumberSeparator;
                StepBack();
              }
            }
            break;
          case kClassHyphen:
            if (previous_.cls == kClassWord) {
              ReadChar();
              if (current_.translated == kCharCr) {
                do {
                  ReadChar();
                } while (current_.translated == kCharBlank);
              }
              if (current_.cls == kClassWord) Append(current_.mapped);
            }
            break;
          default:
            break;
        }
      } while (current_.cls == kClassWord);
      emit(std::span<const uint8_t>(word_).first(length_));
    }
    ReadChar();
  } while (!end_ && !ErrorFlag());
}

bool Tokenizer::Fail() {
  end_ = true;
  current_ = end_char_;
  return false;
}

void Tokenizer::ReadChar() {
  do {
    if (current_.cls != kClassSkipped) previous_ = current_;
    if (position_ >= db::kTextCapacity) {
      if (!chain_.HasNext() || ErrorFlag() || !chain_.Next()) {
        Fail();
        return;
      }
      position_ = 0;
    }
    ++position_;
    current_ = chars_[chain_.block()[db::kTextAt - 1 + position_]];
    if (previous_.translated == '$') {
      if (current_.translated == '(') {
        skip_ = true;
        current_ = chars_[kCharBlank];
      } else if (current_.translated == ')') {
        skip_ = false;
        current_ = chars_[kCharBlank];
      }
    } else if (previous_.translated == kCharEnd) {
      end_ = true;
      return;
    }
  } while (skip_ || current_.cls == kClassSkipped);
}

}  // namespace kv
