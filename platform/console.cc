#include "platform/console.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/codepage.h"
#include "platform/interrupt.h"
#include "platform/line_editor.h"

namespace kv {
namespace {

constexpr size_t kMaxStoredBytes = 1024;
constexpr size_t kMaxLineText = 256;

// What a line read at a terminal delivers: no control characters.
std::string WithoutControls(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) out.push_back(c);
  }
  return out;
}

// What a line typed at a terminal without the line editor delivers (the
// terminal in line mode passes the keys' escape sequences on as typed): the
// sequences of the arrow, function and Alt keys (ESC [ ... final byte,
// ESC O x, ESC x) and every other control character are dropped.
std::string WithoutKeySequences(std::string_view raw) {
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    const auto b = static_cast<unsigned char>(raw[i++]);
    if (b != 0x1B) {
      if (b >= 0x20 && b != 0x7F) out.push_back(static_cast<char>(b));
      continue;
    }
    if (i == raw.size()) break;
    const auto next = static_cast<unsigned char>(raw[i]);
    if (next == '[') {
      ++i;
      while (i < raw.size() && raw[i] >= 0x20 && raw[i] <= 0x3F) ++i;  // parameters
      if (i < raw.size() && raw[i] >= 0x40 && raw[i] <= 0x7E) ++i;     // final byte
    } else if (next == 'O') {
      ++i;
      if (i < raw.size() && raw[i] >= 0x20 && raw[i] <= 0x7E) ++i;
    } else if (next >= 0x20 && next < 0x7F) {
      ++i;  // Alt and a key
    }
  }
  return out;
}

// The real console on fd 0 / fd 1.
class StdConsole : public Console {
 public:
  StdConsole() : stdin_is_tty_(::isatty(0) == 1), stdout_is_tty_(::isatty(1) == 1) {}
  ~StdConsole() override { Flush(); }

  void Write(std::string_view bytes) override {
    for (char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b == '\r' || b == '\n') {
        line_text_.clear();
      } else if (b >= 0x20 && b != 0x7F && line_text_.size() < kMaxLineText) {
        line_text_.push_back(c);
      }
    }
    Send(bytes);
  }

  void WriteControl(std::string_view bytes) override { Send(bytes); }

  void MarkCursor(size_t column) override { line_text_.resize(column, ' '); }

 protected:
  std::string ReadConsoleLine(size_t max_chars, LineUse use) override {
    Flush();
    if (stdin_is_tty_) {
      if (!editor_tried_) {
        editor_tried_ = true;
        editor_ = LineEditor::ForTerminal();
        if (editor_) GuardTerminalSettings();
      }
      if (editor_) return EditLine(max_chars, use);
    }
    return ReadPlainLine(max_chars, use);
  }

 private:
  void Send(std::string_view bytes) {
    // Text below 0x80 is the same in every encoding the console writes.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0x80) == 0;
    });
    if (!ascii && LocaleIsUtf8()) {
      out_ += Cp437ToUtf8(bytes);
    } else {
      out_.append(bytes);
    }
    if (!held_ && out_.size() >= 8192) Flush();
  }

  std::string EditLine(size_t max_chars, LineUse use) {
    const bool utf8 = LocaleIsUtf8();
    std::string prompt = line_text_;
    if (utf8) {
      prompt = Cp437ToUtf8(line_text_);
    } else {
      // Outside UTF-8 the editor may not take these bytes as characters; a
      // stand-in of the same width keeps the cursor where it belongs.
      for (char& c : prompt) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      }
    }
    line_text_.clear();
    // The editor writes the prompt again, from the start of the line.
    static const char kToLineStart[] = "\r";
    (void)!::write(1, kToLineStart, 1);
    std::string raw;
    switch (editor_->Read(prompt, use == LineUse::kCommand, max_chars, raw)) {
      case LineEditor::Ended::kEndOfInput:
        at_end_ = true;
        return {};
      case LineEditor::Ended::kInterrupted:
        NoteInterrupt();
        return {};
      case LineEditor::Ended::kLine:
        break;
    }
    raw = WithoutControls(raw);
    if (use == LineUse::kCommand && raw.find_first_not_of(' ') != std::string::npos) {
      editor_->Remember(raw);
    }
    std::string line = utf8 ? Utf8ToCp437(raw) : raw;
    if (line.size() > max_chars) line.resize(max_chars);
    return line;
  }

  std::string ReadPlainLine(size_t max_chars, LineUse use) {
    std::string raw;
    bool got_any = false;
    for (;;) {
      char c;
      ssize_t n = ::read(0, &c, 1);
      if (n < 0 && errno == EINTR) {
        // Ctrl-C at a terminal without line editing: the terminal has
        // dropped the line typed so far.
        if (Interrupted() && stdin_is_tty_) {
          if (use == LineUse::kAnswer) return {};
          ClearInterrupt();
          raw.clear();
        }
        continue;
      }
      if (n <= 0) break;
      got_any = true;
      if (c == '\n') break;
      // More than any console line can keep (in UTF-8 too) is read and dropped.
      if (raw.size() < kMaxStoredBytes) raw.push_back(c);
    }
    if (!got_any) {
      at_end_ = true;
      return {};
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Piped input passes byte by byte; keys typed at a terminal reach no
    // command as escape sequences.
    if (stdin_is_tty_) raw = WithoutKeySequences(raw);
    std::string line = LocaleIsUtf8() ? Utf8ToCp437(raw) : raw;
    if (line.size() > max_chars) line.resize(max_chars);
    if (!stdin_is_tty_) {
      Write(line);
      Write("\r\n");
      Flush();
    }
    line_text_.clear();
    return line;
  }

 public:
  bool AtEndOfInput() const override { return at_end_; }
  bool IsTerminal() const override { return stdin_is_tty_ && stdout_is_tty_; }
  void Hold(bool on) override { held_ = on; }

  void Flush() override {
    if (out_.empty()) return;
    RunBeforeOutput();
    size_t done = 0;
    while (done < out_.size()) {
      ssize_t n = ::write(1, out_.data() + done, out_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out_.clear();
  }

 private:
  bool stdin_is_tty_;
  bool stdout_is_tty_;
  bool at_end_ = false;
  bool held_ = false;
  std::string out_;
  std::string line_text_;  // the text on the current screen line so far
  bool editor_tried_ = false;
  std::unique_ptr<LineEditor> editor_;
};

StdConsole& Standard() {
  // Never destroyed; flushed by the exit hook, so output written by static
  // destructors of other objects is not lost.
  static StdConsole* console = [] {
    auto* c = new StdConsole();
    std::atexit([] { Standard().Flush(); });
    return c;
  }();
  return *console;
}

Console* g_installed = nullptr;

std::function<void()>& BeforeOutput() {
  static auto* work = new std::function<void()>();
  return *work;
}
bool g_before_output_running = false;

}  // namespace

void SetBeforeOutput(std::function<void()> work) { BeforeOutput() = std::move(work); }

void RunBeforeOutput() {
  if (g_before_output_running || !BeforeOutput()) return;
  g_before_output_running = true;
  BeforeOutput()();
  g_before_output_running = false;
}

Console& TheConsole() { return g_installed != nullptr ? *g_installed : Standard(); }

void SetConsole(Console* console) { g_installed = console; }

std::string Console::ReadLine(size_t max_chars, LineUse use) {
  if (use == LineUse::kCommand) {
    ClearInterrupt();
  } else if (Interrupted()) {
    return {};
  }
  return ReadConsoleLine(max_chars, use);
}

std::string StringConsole::ReadConsoleLine(size_t max_chars, LineUse use) {
  Flush();
  for (;;) {
    std::string line = NextLine();
    if (line.size() == 1 && line[0] == kCtrlC) {
      if (use == LineUse::kCommand) continue;
      NoteInterrupt();
      return {};
    }
    if (line.size() > max_chars) line.resize(max_chars);
    if (echo_ && !at_end_) {
      output_ += line;
      output_ += "\r\n";
    }
    return line;
  }
}

std::string StringConsole::NextLine() {
  if (pos_ >= input_.size()) {
    at_end_ = true;
    return {};
  }
  size_t end = input_.find('\n', pos_);
  std::string line;
  if (end == std::string::npos) {
    line = input_.substr(pos_);
    pos_ = input_.size();
  } else {
    line = input_.substr(pos_, end - pos_);
    pos_ = end + 1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace kv
