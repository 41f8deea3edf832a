// Characters of indexed text, and the reader of the stop-word and synonym
// files.
//
// Every byte read for indexing passes through the configuration's tables: the
// display table gives the translated character (a translated line feed or tab
// counts as a blank), the character table gives its class and mapped
// character for the translated one.
#ifndef KV_DB_TEXT_READER_H_
#define KV_DB_TEXT_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"
#include "platform/text_file.h"

namespace kv {

inline constexpr uint8_t kCharCr = 0x0D;
inline constexpr uint8_t kCharBlank = 0x20;
inline constexpr uint8_t kCharEnd = 0x1A;

struct TextChar {
  uint8_t raw = kCharBlank;
  uint8_t translated = kCharBlank;
  uint8_t mapped = kCharBlank;
  uint8_t cls = 0;
};

// `raw` through the tables of `config` (the loaded configuration unless
// another is given).
TextChar ThroughTables(uint8_t raw, const Configuration& config = Config());
// The end character 0x1A through the tables. Its translated form is always
// 0x1A, and it never counts as a word character or as skipped, whatever the
// tables say, so that every reader that waits for the end gets it.
TextChar EndChar(const Configuration& config = Config());

// Reads a stop-word or synonym file character by character.
class TextCharReader {
 public:
  // Opens the existing file `name` (the caller has tested that it exists)
  // and drops the configured number of header bytes. A failure is reported
  // (CheckOpen) and returns false.
  bool Open(std::string_view name, const Configuration& config = Config());
  // The next character through the tables; characters of class 4 are
  // skipped. At the end of the file, at a byte 0x1A and after a reported read
  // error it gives EndChar(), and goes on giving it.
  TextChar Next();
  // Closes (CheckClose) when open.
  void Close();

 private:
  TextReader file_;
  const Configuration* config_ = &Config();
  std::string name_;
  bool ended_ = false;
};

}  // namespace kv

#endif  // KV_DB_TEXT_READER_H_
