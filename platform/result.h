// Result codes of host file steps.
//
// Every open, create, close, record read and record write yields one byte:
//   0    success
//   255  the file could not be found, opened, created or closed
//   else a record read or write failed (the codes below)
#ifndef KV_PLATFORM_RESULT_H_
#define KV_PLATFORM_RESULT_H_

#include <cstdint>

namespace kv {

using Result = uint8_t;

inline constexpr Result kOk = 0;
inline constexpr Result kEndOfFile = 1;   // record read wholly past the end of the file
inline constexpr Result kReadFailed = 2;  // host read error
inline constexpr Result kWriteFailed = 3; // host write error (disk full, read-only file, ...)
inline constexpr Result kNotOpen = 4;     // read or write on a handle that is not open
inline constexpr Result kFailed = 255;    // open, create, close, delete or rename failed

}  // namespace kv

#endif  // KV_PLATFORM_RESULT_H_
