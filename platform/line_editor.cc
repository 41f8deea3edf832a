#include "platform/line_editor.h"

#include <errno.h>
#include <histedit.h>
#include <poll.h>
#include <signal.h>
#include <termcap.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/codepage.h"
#include "platform/interrupt.h"

namespace kv {
namespace {

// Keys the editor is given for the keys that send escape sequences.
constexpr wchar_t kKeyUp = 0x10;      // ^P
constexpr wchar_t kKeyDown = 0x0E;    // ^N
constexpr wchar_t kKeyLeft = 0x02;    // ^B
constexpr wchar_t kKeyRight = 0x06;   // ^F
constexpr wchar_t kKeyHome = 0x01;    // ^A
constexpr wchar_t kKeyEnd = 0x05;     // ^E
constexpr wchar_t kKeyDelete = 0x04;  // ^D
constexpr wchar_t kKeyCtrlC = 0x03;
constexpr unsigned char kEscape = 0x1B;
// Pushed after Ctrl-C has cleared a command line (^_, which no key of the
// editor uses otherwise).
constexpr const char* kRestartKeyName = "\x1f";
// The control keys that reach the editor: those above, RETURN, Backspace,
// Ctrl-L and Ctrl-C. Any other control key is dropped here, so that none
// reaches one of the editor's own commands (its search and command prompts,
// kill and yank, quoting); Ctrl-\ and Ctrl-Z among them do nothing.
bool IsEditingControl(wchar_t c) {
  switch (c) {
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyHome:
    case kKeyEnd:
    case kKeyDelete:
    case kKeyCtrlC:
    case 0x08:  // Backspace
    case 0x7F:  // Backspace
    case 0x0A:  // RETURN
    case 0x0D:  // RETURN
    case 0x0C:  // Ctrl-L
      return true;
    default:
      return false;
  }
}
// The rest of a sequence follows its ESC at once; a lone ESC waits no longer.
constexpr int kSequenceWaitMs = 50;
constexpr size_t kMaxSequence = 16;

// The terminal window changed its size (SIGWINCH, caught while an editor
// exists); the editor learns the new size before the next key.
volatile sig_atomic_t g_resized = 0;
void OnResize(int) { g_resized = 1; }

// 1: a byte; 0: end of input, or nothing within `wait_ms` (>= 0); -1: error;
// 2: while waiting without limit, the window size changed or SIGINT came.
int ReadByte(unsigned char& b, int wait_ms) {
  for (;;) {
    struct pollfd p = {0, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r < 0 && errno == EINTR) {
      if (wait_ms < 0 && (g_resized || Interrupted())) return 2;
      continue;
    }
    if (r == 0) return 0;
    ssize_t n = ::read(0, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? 1 : (n == 0 ? 0 : -1);
  }
}

// The editor's key for the escape sequence that follows an ESC (the ESC
// already read), or 0 when the sequence is none of the editing keys. The
// whole sequence is read either way.
wchar_t ReadEscapeSequence() {
  unsigned char b;
  if (ReadByte(b, kSequenceWaitMs) != 1) return 0;  // ESC alone
  std::string seq;
  if (b == '[') {
    // CSI: parameter and intermediate bytes, then one final byte.
    for (;;) {
      if (ReadByte(b, kSequenceWaitMs) != 1) return 0;
      if (seq.size() < kMaxSequence) seq.push_back(static_cast<char>(b));
      if (b >= 0x40 && b <= 0x7E) break;
      if (b < 0x20) return 0;  // not a sequence after all: dropped with it
    }
    if (seq == "A") return kKeyUp;
    if (seq == "B") return kKeyDown;
    if (seq == "C") return kKeyRight;
    if (seq == "D") return kKeyLeft;
    if (seq == "H" || seq == "1~" || seq == "7~") return kKeyHome;
    if (seq == "F" || seq == "4~" || seq == "8~") return kKeyEnd;
    if (seq == "3~") return kKeyDelete;
    return 0;
  }
  if (b == 'O') {  // SS3: the cursor keys in application mode
    if (ReadByte(b, kSequenceWaitMs) != 1) return 0;
    switch (b) {
      case 'A':
        return kKeyUp;
      case 'B':
        return kKeyDown;
      case 'C':
        return kKeyRight;
      case 'D':
        return kKeyLeft;
      case 'H':
        return kKeyHome;
      case 'F':
        return kKeyEnd;
      default:
        return 0;
    }
  }
  return 0;  // ESC and one character (Alt and a key): dropped
}

class EditLineEditor : public LineEditor {
 public:
  EditLineEditor() : utf8_(LocaleIsUtf8()) {
    el_ = el_init("kv", stdin, stdout, stderr);
    history_ = history_init();
    HistEvent ev;
    history(history_, &ev, H_SETSIZE, kHistoryLines);
    history(history_, &ev, H_SETUNIQUE, 1);
    history(history_, &ev, H_LOAD, kHistoryFile);
    el_set(el_, EL_CLIENTDATA, this);
    el_set(el_, EL_EDITOR, "emacs");
    el_set(el_, EL_HIST, history, history_);
    el_set(el_, EL_PROMPT, &EditLineEditor::Prompt);
    el_set(el_, EL_GETCFN, &EditLineEditor::GetChar);
    // Ctrl-C, Ctrl-Z and Ctrl-\ arrive as keys while a line is edited.
    el_set(el_, EL_SETTY, "-d", "-isig", nullptr);
    el_set(el_, EL_ADDFN, "kv-ctrl-c", "clear the line or cancel", &EditLineEditor::OnCtrlC);
    el_set(el_, EL_ADDFN, "kv-restart", "read the cleared line anew", &EditLineEditor::OnRestart);
    const char* bindings[][2] = {
        {"^P", "ed-prev-history"},     {"^N", "ed-next-history"},     {"^B", "ed-prev-char"},
        {"^F", "ed-next-char"},        {"^A", "ed-move-to-beg"},      {"^E", "ed-move-to-end"},
        {"^D", "ed-delete-next-char"}, {"^H", "em-delete-prev-char"}, {"^?", "em-delete-prev-char"},
        {"^L", "ed-redisplay"},        {"^C", "kv-ctrl-c"},           {"^_", "kv-restart"},
        {"^Z", "ed-unassigned"},       {"^\\", "ed-unassigned"},      {"^V", "ed-unassigned"},
        {"^I", "ed-unassigned"},
    };
    for (auto& b : bindings) el_set(el_, EL_BIND, b[0], b[1], nullptr);
    // A character from 0x80 up inserts itself (the editor's own map keeps
    // meta commands there for characters it cannot print; those never reach
    // it, see NextKey).
    for (int c = 0x80; c <= 0xFF; ++c) {
      if (std::iswprint(static_cast<wint_t>(c)) == 0) continue;
      char key[8];
      std::snprintf(key, sizeof key, "\\%03o", c);
      el_set(el_, EL_BIND, key, "ed-insert", nullptr);
    }
  }

  ~EditLineEditor() override {
    el_end(el_);
    history_end(history_);
  }

  bool ok() const { return el_ != nullptr && history_ != nullptr; }

  Ended Read(const std::string& prompt, bool command, size_t max_chars,
             std::string& line) override {
    prompt_ = prompt;
    max_chars_ = max_chars;
    command_ = command;
    interrupted_ = false;
    int count = 0;
    const char* got = nullptr;
    for (;;) {
      restart_ = false;
      got = el_gets(el_, &count);
      std::fflush(stdout);
      if (!restart_) break;
      (void)!::write(1, "\r", 1);  // the prompt is written again over itself
    }
    if (interrupted_) return Ended::kInterrupted;
    if (got == nullptr || count <= 0) return Ended::kEndOfInput;
    line.assign(got, static_cast<size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return Ended::kLine;
  }

  void Remember(const std::string& line) override {
    HistEvent ev;
    history(history_, &ev, H_ENTER, line.c_str());
    history(history_, &ev, H_SAVE, kHistoryFile);
  }

 private:
  static EditLineEditor* Of(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return static_cast<EditLineEditor*>(data);
  }

  static const char* Prompt(EditLine* el) { return Of(el)->prompt_.c_str(); }

  static unsigned char OnCtrlC(EditLine* el, int) {
    EditLineEditor* self = Of(el);
    if (!InterruptsCaught() && !InterruptsIgnored()) {
      static const char kLineEnd[] = "\r\n";
      std::fflush(stdout);
      (void)!::write(1, kLineEnd, 2);
      DieOfInterrupt();
    }
    // With Ctrl-C ignored (a program of the session that cancels nothing),
    // it clears the line, as the terminal itself would.
    if (self->command_ || !InterruptsCaught()) {
      ClearInterrupt();
      const LineInfoW* li = el_wline(el);
      el_cursor(el, static_cast<int>(li->lastchar - li->cursor));
      li = el_wline(el);
      el_deletestr(el, static_cast<int>(li->cursor - li->buffer));
      // Once the line is drawn empty, the read starts anew (the pushed key),
      // so that up begins again with the newest line.
      self->restart_ = true;
      el_push(el, kRestartKeyName);
      return CC_REFRESH;
    }
    self->interrupted_ = true;
    static const char kLineEnd[] = "\r\n";  // as RETURN would move on
    std::fflush(stdout);
    (void)!::write(1, kLineEnd, 2);
    return CC_NEWLINE;
  }

  static unsigned char OnRestart(EditLine* el, int) {
    EditLineEditor* self = Of(el);
    if (!self->restart_) return CC_NORM;
    return CC_NEWLINE;
  }

  // Reads the next key for the editor; a character key beyond the line's
  // room, and up and down in an answer (the history holds commands), are
  // refused with the bell.
  static int GetChar(EditLine* el, wchar_t* out) {
    EditLineEditor* self = Of(el);
    for (;;) {
      int r = self->NextKey(out);
      if (r == 1 && !self->command_ && (*out == kKeyUp || *out == kKeyDown)) {
        (void)!::write(1, "\a", 1);
        continue;
      }
      if (r != 1 || *out < 0x20 || *out == 0x7F) return r;
      const LineInfoW* li = el_wline(el);
      if (static_cast<size_t>(li->lastchar - li->buffer) < self->max_chars_) return 1;
      (void)!::write(1, "\a", 1);
    }
  }

  int NextKey(wchar_t* out) {
    for (;;) {
      // SIGINT before the editor had the terminal (Ctrl-C was still a
      // signal then) counts as the Ctrl-C key.
      if (Interrupted()) {
        *out = kKeyCtrlC;
        return 1;
      }
      unsigned char b;
      int r = 1;
      if (held_ >= 0) {
        b = static_cast<unsigned char>(held_);
        held_ = -1;
      } else {
        r = ReadByte(b, -1);
      }
      if (r == 2) {
        if (g_resized) {
          g_resized = 0;
          el_resize(el_);
        }
        continue;
      }
      if (r <= 0) return r;
      if (b == kEscape) {
        wchar_t key = ReadEscapeSequence();
        if (key == 0) continue;
        *out = key;
        return 1;
      }
      if (b < 0x80) {
        if (b >= 0x20 && b != 0x7F) {
          *out = static_cast<wchar_t>(b);
          return 1;
        }
        if (!IsEditingControl(b)) continue;
        *out = static_cast<wchar_t>(b);
        return 1;
      }
      // A character of the terminal's character set: one byte, or in UTF-8
      // its following bytes, read at once. One that is not valid there or
      // cannot be shown (a UTF-8 control character, any byte from 0x80 up in
      // the C locale) is refused with the bell.
      wchar_t wc;
      if (ReadCharacter(b, wc) && std::iswprint(static_cast<wint_t>(wc)) != 0) {
        *out = wc;
        return 1;
      }
      (void)!::write(1, "\a", 1);
    }
  }

  // The character that begins with the byte `first` (from 0x80 up).
  bool ReadCharacter(unsigned char first, wchar_t& wc) {
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    size_t n = 0;
    bytes[n++] = static_cast<char>(first);
    for (;;) {
      size_t got = std::mbrtowc(&wc, bytes, n, &state);
      if (got != static_cast<size_t>(-2)) return got != static_cast<size_t>(-1) && got != 0;
      unsigned char b;
      if (!utf8_ || n >= sizeof bytes || ReadByte(b, kSequenceWaitMs) != 1) return false;
      if ((b & 0xC0) != 0x80) {  // not a following byte: the next key
        held_ = b;
        return false;
      }
      state = std::mbstate_t{};
      bytes[n++] = static_cast<char>(b);
    }
  }

  EditLine* el_ = nullptr;
  History* history_ = nullptr;
  bool utf8_;
  int held_ = -1;  // a byte read ahead that begins the next key
  std::string prompt_;
  bool command_ = false;
  bool interrupted_ = false;
  bool restart_ = false;
  size_t max_chars_ = 0;
};

bool TerminalIsDescribed(const char* term) {
  char buffer[4096];  // ncurses ignores it; termcap implementations fill it
  return tgetent(buffer, term) == 1;
}

}  // namespace

std::unique_ptr<LineEditor> LineEditor::ForTerminal() {
  if (::isatty(0) != 1 || ::isatty(1) != 1) return nullptr;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;
  // A terminal without a description would be edited as a dumb one, with
  // a warning on the screen: plain line input instead.
  if (!TerminalIsDescribed(term)) return nullptr;
  auto editor = std::make_unique<EditLineEditor>();
  if (!editor->ok()) return nullptr;
  struct sigaction old = {};
  ::sigaction(SIGWINCH, nullptr, &old);
  if (old.sa_handler == SIG_DFL) {
    struct sigaction sa = {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // other calls go on; the wait for a key sees it
    ::sigaction(SIGWINCH, &sa, nullptr);
  }
  return editor;
}

}  // namespace kv
