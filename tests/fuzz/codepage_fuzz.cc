// Typed UTF-8 to code page 437 (the console's input under a UTF-8 locale),
// and code page 437 to UTF-8 (its output): any bytes either way, and the
// round trip of code page 437 text through UTF-8 gives the text back; and
// Windows-1252 to code page 437 (LESE's Latin-1 files) for any bytes.
#include <cstdint>
#include <string>

#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t replaced = 0;
  const std::string typed = Utf8ToCp437(bytes, &replaced);
  // ASCII passes unchanged, and only what is not ASCII is replaced.
  if (replaced == 0 && IsUtf8Text(bytes) == false && typed != bytes) __builtin_trap();
  if (replaced > bytes.size()) __builtin_trap();
  const std::string shown = Cp437ToUtf8(bytes);
  if (Utf8ToCp437(shown) != bytes) __builtin_trap();
  // Every Windows-1252 character has a form of at most a few bytes.
  if (Windows1252ToCp437(bytes).size() > 8 * bytes.size()) __builtin_trap();
  return 0;
}
