// KVSYS.COM: the 1280-byte system configuration record.
//
//   Offset Size Field
//   0x000  256  display table: code used instead of each character when text is
//               read for indexing and when document text is displayed
//   0x100  512  character table: entry n (2 bytes) = class, mapped character
//   0x300  256  title translation table (titles typed by the user)
//   0x400   16  cursor sequence      (placeholders 0xFE ROW, 0xFD COL,
//   0x410   16  erase-line sequence   0xFC ASCROW, 0xFB ASCCOL; each slot up to
//   0x420   16  clear-screen sequence 15 bytes, ended by 0xFF, 0xFF after it)
//   0x430   16  exit sequence
//   0x440   16  init sequence
//   0x450    1  cursor offset (added to row and column of every placeholder)
//   0x451   14  not used, kept unchanged
//   0x45F   16  data-disk flags, one byte per drive A..P, bit 0 = may hold a database
//   0x46F    8  default data disk (upper-case letter; readers use the first byte)
//   0x477    1  save line end: 3 = CR only, else CR LF
//   0x478    9  word processor command (length byte + up to 8)
//   0x481    4  work file extension (length byte + up to 3)
//   0x485    4  line prefix (length byte + up to 3)
//   0x489    7  document separator (length byte + up to 6)
//   0x490    7  separator label (length byte + up to 6)
//   0x497    2  header skip count (LE16)
//   0x499    1  line-end flag, bit 0: 1 = generated lines end with CR alone
//   0x49A  102  unused
#ifndef KV_COMMON_CONFIG_H_
#define KV_COMMON_CONFIG_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kConfigSize = 1280;
inline constexpr const char* kConfigFileName = "KVSYS.COM";

inline constexpr size_t kDisplayTableAt = 0x000;
inline constexpr size_t kCharTableAt = 0x100;
inline constexpr size_t kTitleTableAt = 0x300;
inline constexpr size_t kSequencesAt = 0x400;
inline constexpr size_t kSequenceSlot = 16;
inline constexpr size_t kCursorOffsetAt = 0x450;
inline constexpr size_t kDataDiskFlagsAt = 0x45F;
inline constexpr size_t kDefaultDiskAt = 0x46F;
inline constexpr size_t kSaveLineEndAt = 0x477;
inline constexpr size_t kWordProcessorAt = 0x478;
inline constexpr size_t kWorkExtensionAt = 0x481;
inline constexpr size_t kLinePrefixAt = 0x485;
inline constexpr size_t kSeparatorAt = 0x489;
inline constexpr size_t kSeparatorLabelAt = 0x490;
inline constexpr size_t kHeaderSkipAt = 0x497;
inline constexpr size_t kLineEndFlagAt = 0x499;

// The five terminal sequences, in slot order.
enum class Sequence { kCursor = 0, kEraseLine = 1, kClearScreen = 2, kExit = 3, kInit = 4 };

// Placeholders of the cursor sequence.
inline constexpr uint8_t kPlaceRow = 0xFE;
inline constexpr uint8_t kPlaceCol = 0xFD;
inline constexpr uint8_t kPlaceAscRow = 0xFC;
inline constexpr uint8_t kPlaceAscCol = 0xFB;
inline constexpr uint8_t kSequenceEnd = 0xFF;

// Character classes of the character table.
inline constexpr uint8_t kClassConnector = 1;
inline constexpr uint8_t kClassNumberSeparator = 2;
inline constexpr uint8_t kClassHyphen = 3;
inline constexpr uint8_t kClassSkipped = 4;
inline constexpr uint8_t kClassWord = 10;

class Configuration {
 public:
  std::array<uint8_t, kConfigSize> image{};

  uint8_t DisplayChar(uint8_t c) const { return image[kDisplayTableAt + c]; }
  uint8_t CharClass(uint8_t c) const { return image[kCharTableAt + 2 * c]; }
  uint8_t MappedChar(uint8_t c) const { return image[kCharTableAt + 2 * c + 1]; }
  uint8_t TitleChar(uint8_t c) const { return image[kTitleTableAt + c]; }
  std::span<const uint8_t> SequenceSlot(Sequence s) const {
    return std::span<const uint8_t>(image).subspan(
        kSequencesAt + kSequenceSlot * static_cast<size_t>(s), kSequenceSlot);
  }
  uint8_t CursorOffset() const { return image[kCursorOffsetAt]; }
  // drive 'A'..'P'
  bool IsDataDisk(char drive) const;
  char DefaultDisk() const { return static_cast<char>(image[kDefaultDiskAt]); }
  bool SaveLineEndCrOnly() const { return image[kSaveLineEndAt] == 3; }
  std::string WordProcessor() const { return String(kWordProcessorAt, 8); }
  std::string WorkExtension() const { return String(kWorkExtensionAt, 3); }
  std::string LinePrefix() const { return String(kLinePrefixAt, 3); }
  std::string DocumentSeparator() const { return String(kSeparatorAt, 6); }
  std::string SeparatorLabel() const { return String(kSeparatorLabelAt, 6); }
  uint16_t HeaderSkip() const;
  bool LineEndCrOnly() const { return (image[kLineEndFlagAt] & 1) != 0; }
  // The line end of generated document lines: CR, or CR LF.
  std::string_view GeneratedLineEnd() const { return LineEndCrOnly() ? "\r" : "\r\n"; }

  // Writers (installation, terminal adaptation, disk selection, defaults).
  void SetString(size_t at, size_t max_chars, std::string_view value);
  void SetSequence(Sequence s, std::span<const uint8_t> bytes);  // cut to 15, 0xFF filled

 private:
  std::string String(size_t at, size_t max_chars) const;
};

// The system configuration of this run (all zero until loaded).
Configuration& Config();

// Reads record 0 of KVSYS.COM in the program directory. On failure writes
// "Schreib/Lesefehler auf Datei: KVSYS.COM" as one line, sets the error flag,
// leaves the configuration all zero and returns false.
bool LoadConfiguration();

}  // namespace kv

#endif  // KV_COMMON_CONFIG_H_
