#include "platform/console.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/codepage.h"

namespace kv {
namespace {

constexpr size_t kMaxStoredBytes = 1024;

// The real console on fd 0 / fd 1.
class StdConsole : public Console {
 public:
  StdConsole() : stdin_is_tty_(::isatty(0) == 1) {}
  ~StdConsole() override { Flush(); }

  void Write(std::string_view bytes) override {
    if (LocaleIsUtf8()) {
      out_ += Cp437ToUtf8(bytes);
    } else {
      out_.append(bytes);
    }
    if (out_.size() >= 8192) Flush();
  }

  std::string ReadLine(size_t max_chars) override {
    Flush();
    std::string raw;
    bool got_any = false;
    for (;;) {
      char c;
      ssize_t n = ::read(0, &c, 1);
      if (n < 0 && errno == EINTR) continue;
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
    std::string line = LocaleIsUtf8() ? Utf8ToCp437(raw) : raw;
    if (line.size() > max_chars) line.resize(max_chars);
    if (!stdin_is_tty_) {
      Write(line);
      Write("\r\n");
      Flush();
    }
    return line;
  }

  bool AtEndOfInput() const override { return at_end_; }

  void Flush() override {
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
  bool at_end_ = false;
  std::string out_;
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

}  // namespace

Console& TheConsole() { return g_installed != nullptr ? *g_installed : Standard(); }

void SetConsole(Console* console) { g_installed = console; }

std::string StringConsole::ReadLine(size_t max_chars) {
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
  if (line.size() > max_chars) line.resize(max_chars);
  if (echo_) {
    output_ += line;
    output_ += "\r\n";
  }
  return line;
}

}  // namespace kv
