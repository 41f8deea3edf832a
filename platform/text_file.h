// Byte streams: reading a text file byte by byte, writing a text file.
//
// Both are buffered. The reader gives the file's bytes in order and then end
// of file; it does not interpret 0x1A (callers do). Each keeps the name it was
// last opened or created with (name()), also after a failure and after
// Close(), for the reports about it.
#ifndef KV_PLATFORM_TEXT_FILE_H_
#define KV_PLATFORM_TEXT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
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
  const std::string& name() const { return name_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string name_;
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
  const std::string& name() const { return name_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string name_;
};

}  // namespace kv

#endif  // KV_PLATFORM_TEXT_FILE_H_
