// Line input at a terminal with editing and history, on libedit (the BSD
// line editing library, Debian libedit): the cursor keys, Home, End,
// Backspace and Delete edit the line, up and down walk through earlier
// command lines, Ctrl-L redraws the line. Keys are read here, not by libedit:
// the escape sequences of those keys are turned into the editor's own
// control keys, every other escape sequence is dropped whole, so that none
// ever becomes part of a line.
//
// The history is the file KVHIST.DAT in the program directory, shared by the
// programs, kept to the last kHistoryLines command lines (as typed, in the
// terminal's character set). An answer to a question is not kept, and up and
// down do not walk the history there.
#ifndef KV_PLATFORM_LINE_EDITOR_H_
#define KV_PLATFORM_LINE_EDITOR_H_

#include <memory>
#include <string>

namespace kv {

inline constexpr const char* kHistoryFile = "KVHIST.DAT";
inline constexpr int kHistoryLines = 200;

class LineEditor {
 public:
  // An editor on stdin/stdout when both are a terminal that can be driven
  // (TERM set and not "dumb"); nullptr otherwise.
  static std::unique_ptr<LineEditor> ForTerminal();
  virtual ~LineEditor() = default;

  enum class Ended { kLine, kInterrupted, kEndOfInput };
  // Edits one line of at most `max_chars` characters (a further character
  // key rings the bell and is refused). `prompt` is the text already on the
  // screen line left of the cursor (it is written again over itself). On
  // kLine `line` holds the line as typed, without its line end.
  virtual Ended Read(const std::string& prompt, bool command, size_t max_chars,
                     std::string& line) = 0;
  // Adds a command line to the history and saves the history file.
  virtual void Remember(const std::string& line) = 0;
};

}  // namespace kv

#endif  // KV_PLATFORM_LINE_EDITOR_H_
