// The console: the byte stream the programs write to and the lines they read.
//
// The programs write code page 437 bytes. StdConsole (the real one) works on
// fd 0 / fd 1: output is buffered and flushed before every read and at exit;
// input is read byte by byte up to the line end, never ahead, so programs run
// one after another share one input stream. When stdin is not a terminal each
// line read is echoed as typed, followed by CR LF. With a UTF-8 locale bytes
// 0x80..0xFF are converted from code page 437 to UTF-8 on output and typed
// UTF-8 back to code page 437 on input; under LC_ALL=C bytes pass unchanged.
//
// Tests install a StringConsole with SetConsole().
#ifndef KV_PLATFORM_CONSOLE_H_
#define KV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Reads one line (without its line end), keeping at most `max_chars`
  // characters of it; the rest of the line is consumed and dropped. At end of
  // input it returns an empty line and AtEndOfInput() becomes true.
  virtual std::string ReadLine(size_t max_chars) = 0;
  virtual bool AtEndOfInput() const = 0;
  virtual void Flush() = 0;
};

// The console in use (a StdConsole unless a test installed another).
Console& TheConsole();
// Installs `console` (not owned); nullptr restores the standard console.
void SetConsole(Console* console);

// A console on strings, for tests: reads from `input`, appends to output().
class StringConsole : public Console {
 public:
  explicit StringConsole(std::string input = {}, bool echo = true)
      : input_(std::move(input)), echo_(echo) {}
  void Write(std::string_view bytes) override { output_.append(bytes); }
  std::string ReadLine(size_t max_chars) override;
  bool AtEndOfInput() const override { return at_end_; }
  void Flush() override {}

  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  void AddInput(std::string_view more) { input_.append(more); }

 private:
  std::string input_;
  size_t pos_ = 0;
  bool echo_;
  bool at_end_ = false;
  std::string output_;
};

}  // namespace kv

#endif  // KV_PLATFORM_CONSOLE_H_
