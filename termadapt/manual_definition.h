// Defining the terminal sequences by hand: the explanation, then the
// clear-screen, erase-line, cursor offset, cursor, init and exit sequences,
// entered byte by byte into the configuration image.
#ifndef KV_TERMADAPT_MANUAL_DEFINITION_H_
#define KV_TERMADAPT_MANUAL_DEFINITION_H_

#include <cstdint>
#include <span>

namespace kv::adapt {

// `image` is the 1280-byte configuration. Returns false when the input ended
// before the definition was complete.
bool DefineManually(std::span<uint8_t> image);

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_MANUAL_DEFINITION_H_
