// The console: the byte stream the programs write to and the lines they read.
//
// The programs write code page 437 bytes. StdConsole (the real one) works on
// fd 0 / fd 1: output is buffered and flushed before every read and at exit;
// input is read byte by byte up to the line end, never ahead, so programs run
// one after another share one input stream. When stdin is not a terminal each
// line read is echoed as typed, followed by CR LF. With a UTF-8 locale bytes
// 0x80..0xFF are converted from code page 437 to UTF-8 on output and typed
// UTF-8 back to code page 437 on input; under LC_ALL=C bytes pass unchanged.
// When stdin and stdout are a terminal, lines are read with the line editor
// (platform/line_editor.h): editing keys, a history of command lines, and
// Ctrl-C (see platform/interrupt.h); no escape sequence or other control
// character reaches the line read.
//
// Tests install a StringConsole with SetConsole().
#ifndef KV_PLATFORM_CONSOLE_H_
#define KV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// What a line read is for: a command typed at a prompt (kept in the history;
// Ctrl-C clears it) or an answer to a question (Ctrl-C cancels the question
// and whatever asked it).
enum class LineUse { kAnswer, kCommand };

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Bytes that drive the terminal (the configured sequences): written like
  // any other, but not text of the current screen line.
  virtual void WriteControl(std::string_view bytes) { Write(bytes); }
  // The cursor was put at `column` of a screen line.
  virtual void MarkCursor(size_t /*column*/) {}
  // Reads one line (without its line end), keeping at most `max_chars`
  // characters of it; the rest of the line is consumed and dropped. At end of
  // input it returns an empty line and AtEndOfInput() becomes true.
  // A command read forgets an earlier Ctrl-C; an answer asked for after a
  // Ctrl-C, before the next command read, is the empty line at once.
  std::string ReadLine(size_t max_chars, LineUse use = LineUse::kAnswer);
  virtual bool AtEndOfInput() const = 0;
  virtual void Flush() = 0;
  // While held, what is written waits in the console, however much it is,
  // until the next Flush() or line read: a program shows the lines of a
  // batch of work once the batch is in its files (see SetBeforeOutput).
  virtual void Hold(bool on) { (void)on; }
  // True when a person reads and types at it (stdin and stdout a terminal).
  // The lines that only help a person along (next steps, what a command has
  // done, the pages of a long list) are shown only then; a session whose
  // input or output is a file or a pipe gets the screens' bytes alone.
  virtual bool IsTerminal() const { return false; }

 protected:
  virtual std::string ReadConsoleLine(size_t max_chars, LineUse use) = 0;
};

// The console in use (a StdConsole unless a test installed another).
Console& TheConsole();

// Work to be done before written bytes reach the screen: a program whose
// screen lines confirm what it has written to its files sets it to put those
// bytes into the files first, so that a line seen is never lost to a kill
// and the files need not be written after every line. Run before the
// standard console writes out its buffer, and before a test console takes a
// write; not run again while it runs (what it writes is shown with the rest).
// An empty function removes it.
void SetBeforeOutput(std::function<void()> work);
// Runs that work (console implementations call it).
void RunBeforeOutput();
// Installs `console` (not owned); nullptr restores the standard console.
void SetConsole(Console* console);

// A console on strings, for tests: reads from `input`, appends to output().
class StringConsole : public Console {
 public:
  explicit StringConsole(std::string input = {}, bool echo = true)
      : input_(std::move(input)), echo_(echo) {}
  void Write(std::string_view bytes) override {
    if (held_) {
      waiting_ = true;
    } else {
      RunBeforeOutput();
    }
    output_.append(bytes);
  }
  bool AtEndOfInput() const override { return at_end_; }
  // (What is written while held is in output() at once; the work before
  // output runs for it at the flush.)
  void Flush() override {
    if (!waiting_) return;
    waiting_ = false;
    RunBeforeOutput();
  }
  void Hold(bool on) override { held_ = on; }

  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  void AddInput(std::string_view more) { input_.append(more); }
  // Makes the console count as a terminal (see Console::IsTerminal).
  void SetTerminal(bool terminal) { terminal_ = terminal; }
  bool IsTerminal() const override { return terminal_; }

  // An input line that is the single byte 0x03 stands for Ctrl-C: at a
  // command read it clears the line (the next line is read), at an answer it
  // cancels.
  static constexpr char kCtrlC = 0x03;

 protected:
  std::string ReadConsoleLine(size_t max_chars, LineUse use) override;

 private:
  std::string NextLine();

  std::string input_;
  size_t pos_ = 0;
  bool echo_;
  bool at_end_ = false;
  bool terminal_ = false;
  bool held_ = false;
  bool waiting_ = false;  // written while held, the work before output not yet run
  std::string output_;
};

}  // namespace kv

#endif  // KV_PLATFORM_CONSOLE_H_
