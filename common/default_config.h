// The delivered system configuration: the KVSYS.COM of a ready installation.
//
// Character table: every letter (umlauts and sharp s included) and the digits
// in class 10 with the capital as mapped character (sharp s and digits map to
// themselves); "-" class 3 (hyphenation mark); "." class 2; ":" class 1;
// CR, blank, "$", "(", ")", "=", ",", ";" and 0x1A mapped to themselves.
// ANSI sequences (cursor ESC [ ASCROW ; ASCCOL H with offset 1); drive A
// admitted and default; word processor EDITOR; extension TXT.
#ifndef KV_COMMON_DEFAULT_CONFIG_H_
#define KV_COMMON_DEFAULT_CONFIG_H_

#include "common/config.h"

namespace kv {

Configuration DefaultConfiguration();

}  // namespace kv

#endif  // KV_COMMON_DEFAULT_CONFIG_H_
