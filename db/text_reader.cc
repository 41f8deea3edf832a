/*
 * Turns raw bytes into classified characters and reads a file of them. After Open(), Next() sends
 * each byte through ThroughTables() until the end of the file, a 0x1A or an error sets ended_;
 * from then on it answers with EndChar() without touching the file.
 */
#include "db/text_reader.h"

#include "common/config.h"
#include "common/file_checks.h"

namespace kv {

TextChar ThroughTables(uint8_t raw, const Configuration& config) {
  TextChar c;
  c.raw = raw;
  c.translated = config.DisplayChar(raw);
  if (c.translated == 0x0A || c.translated == 0x09) c.translated = kCharBlank;
  // Class and mapping are looked up with the translated character, so a translated tab gets those
  // of the blank.
  c.cls = config.CharClass(c.translated);
  c.mapped = config.MappedChar(c.translated);
  return c;
}

TextChar EndChar(const Configuration& config) {
  TextChar c = ThroughTables(kCharEnd, config);
  c.translated = kCharEnd;
  if (c.cls == kClassWord || c.cls == kClassSkipped) c.cls = 0;
  return c;
}

bool TextCharReader::Open(std::string_view name, const Configuration& config) {
  name_ = std::string(name);
  // Only the address is kept, so config must outlive the reading.
  config_ = &config;
  ended_ = false;
  if (!CheckOpen(name_, file_.Open(name_))) return false;
  for (uint16_t skip = config.HeaderSkip(); skip > 0; --skip) {
    uint8_t byte = 0;
    // A file shorter than the header still counts as opened.
    if (file_.Next(byte) != kOk) break;
  }
  return true;
}

TextChar TextCharReader::Next() {
  while (!ended_) {
    uint8_t byte = 0;
    const Result r = file_.Next(byte);
    if (r == kEndOfFile || (r == kOk && byte == kCharEnd)) break;
    if (!CheckReadWrite(name_, r)) break;
    const TextChar c = ThroughTables(byte, *config_);
    if (c.cls != kClassSkipped) return c;
  }
  ended_ = true;
  return EndChar(*config_);
}

void TextCharReader::Close() {
  if (file_.IsOpen()) CheckClose(name_, file_.Close());
}

}  // namespace kv
