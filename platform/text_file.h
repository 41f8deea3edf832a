// Byte streams: reading a text file byte by byte, writing a text file.
//
// Both are buffered. The reader gives the file's bytes in order and then end
// of file; it does not interpret 0x1A (callers do).
#ifndef KV_PLATFORM_TEXT_FILE_H_
#define KV_PLATFORM_TEXT_FILE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/result.h"

namespace kv {

class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  Result Open(std::string_view name);  // existing file; 255 on failure
  // Next byte into `byte`: kOk, kEndOfFile at the end, kReadFailed on error.
  Result Next(uint8_t& byte);
  Result Close();
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  Result Create(std::string_view name);  // replacing; 255 on failure
  Result Write(std::string_view bytes);  // kWriteFailed on error
  Result Sync();                         // flushes, fsync; kWriteFailed on error
  Result Close();                        // flushes; 255 on failure
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kv

#endif  // KV_PLATFORM_TEXT_FILE_H_
