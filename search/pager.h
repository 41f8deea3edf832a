// Paged output of the display commands (ZEIGEN, TITEL, KONTEXT): counts
// screen lines and asks "Genug gesehen? " before the 23rd line of a command,
// then before every 24th. J ends the display, RETURN shows the next page,
// and T (the next hit) goes on to the next page that holds a marked
// character: the pages before it are counted but not shown, also across the
// following documents; when none comes, the command ends with "Kein weiterer
// Treffer".
//
// A marked character is shown in the terminal's standout form
// (platform/standout.h); the form ends before every line end and question,
// and nothing of it is written where the terminal has none.
#ifndef KV_SEARCH_PAGER_H_
#define KV_SEARCH_PAGER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr char kNextHitAnswer = 'T';

class Pager {
 public:
  Pager();

  // Writes one character. False when the user has ended the display.
  bool Put(uint8_t c, bool marked = false);
  // `length` times the character `c`, then a line end.
  bool PutRule(uint8_t c);
  // Bytes that follow a Put on the same line without being counted (the
  // number in a title line).
  void PutDirect(std::string_view bytes);
  // The number right-aligned in `width` positions, as PutDirect.
  void PutNumber(long n, int width);

  bool go_on() const { return go_on_; }
  int lines() const { return lines_; }
  uint8_t previous() const { return previous_; }
  void set_column(int column) { column_ = column; }

  // Marks are wanted: they are shown, or the next hit is sought.
  bool wants_marks() const { return marks_shown_ || seeking_; }
  // The next hit is being sought.
  bool seeking() const { return seeking_; }
  // The display ran out while seeking: "Kein weiterer Treffer".
  void EndSeeking();

 private:
  void Out(std::string_view bytes);
  void SetStandout(bool on);
  // The question between two pages; false when the display ends.
  bool Ask();

  bool go_on_ = true;
  int lines_ = 0;
  int column_ = 0;
  uint8_t previous_ = 0;
  bool marks_shown_ = false;
  bool standout_ = false;
  bool seeking_ = false;
  std::string page_;  // while seeking: the page so far, shown when a hit comes
};

}  // namespace kv

#endif  // KV_SEARCH_PAGER_H_
