#include "common/default_config.h"

#include <array>

namespace kv {
namespace {

void SetChar(Configuration& c, uint8_t ch, uint8_t cls, uint8_t mapped) {
  c.image[kCharTableAt + 2 * ch] = cls;
  c.image[kCharTableAt + 2 * ch + 1] = mapped;
}

// Code page 437 letters above 0x7F: each with the capital it is filed under.
// Letters that have a capital of their own in the code page map to it; the
// others (accented small letters without a capital form) to the capital of
// their base letter.
struct Letter {
  uint8_t code;
  uint8_t capital;
};
constexpr std::array<Letter, 34> kHighLetters = {{
    {0x80, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},
    {0x86, 0x8F}, {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},
    {0x8C, 'I'},  {0x8D, 'I'},  {0x8E, 0x8E}, {0x8F, 0x8F}, {0x90, 0x90}, {0x91, 0x92},
    {0x92, 0x92}, {0x93, 'O'},  {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'},  {0x97, 'U'},
    {0x98, 'Y'},  {0x99, 0x99}, {0x9A, 0x9A}, {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},
    {0xA3, 'U'},  {0xA4, 0xA5}, {0xA5, 0xA5}, {0xE1, 0xE1},
}};

constexpr uint8_t kEsc = 0x1B;

}  // namespace

Configuration DefaultConfiguration() {
  Configuration c;
  for (int i = 0; i < 256; ++i) {
    const uint8_t ch = static_cast<uint8_t>(i);
    c.image[kDisplayTableAt + ch] = ch;  // text is indexed and shown as it is
    c.image[kTitleTableAt + ch] = ch;    // titles are kept as typed
    SetChar(c, ch, 0, ch);               // a separator that stands for itself
  }
  for (int ch = 'A'; ch <= 'Z'; ++ch) {
    SetChar(c, static_cast<uint8_t>(ch), kClassWord, static_cast<uint8_t>(ch));
    SetChar(c, static_cast<uint8_t>(ch - 'A' + 'a'), kClassWord, static_cast<uint8_t>(ch));
  }
  for (int ch = '0'; ch <= '9'; ++ch) {
    SetChar(c, static_cast<uint8_t>(ch), kClassWord, static_cast<uint8_t>(ch));
  }
  for (const Letter& l : kHighLetters) {
    SetChar(c, l.code, kClassWord, l.capital);
  }
  SetChar(c, '.', kClassNumberSeparator, '.');
  SetChar(c, ':', kClassConnector, ':');

  const uint8_t cursor[] = {kEsc, '[', kPlaceAscRow, ';', kPlaceAscCol, 'H'};
  const uint8_t erase[] = {kEsc, '[', 'K'};
  const uint8_t clear[] = {kEsc, '[', 'H', kEsc, '[', '2', 'J'};
  c.SetSequence(Sequence::kCursor, cursor);
  c.SetSequence(Sequence::kEraseLine, erase);
  c.SetSequence(Sequence::kClearScreen, clear);
  c.SetSequence(Sequence::kExit, {});
  c.SetSequence(Sequence::kInit, {});
  c.image[kCursorOffsetAt] = 1;

  c.image[kDataDiskFlagsAt + 0] = 1;  // drive A
  for (size_t i = 0; i < 8; ++i) c.image[kDefaultDiskAt + i] = 'A';
  c.image[kSaveLineEndAt] = 0;  // CR LF
  c.SetString(kWordProcessorAt, 8, "EDITOR");
  c.SetString(kWorkExtensionAt, 3, "TXT");
  c.SetString(kLinePrefixAt, 3, "");
  c.SetString(kSeparatorAt, 6, "%%%%%");
  c.SetString(kSeparatorLabelAt, 6, "%%%%%");
  c.image[kHeaderSkipAt] = 0;
  c.image[kHeaderSkipAt + 1] = 0;
  c.image[kLineEndFlagAt] = 0;  // CR LF
  return c;
}

}  // namespace kv
