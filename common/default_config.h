// The delivered system configuration: the KVSYS.COM of a ready installation.
//
// Character table: every letter (umlauts and sharp s included) and the digits
// in class 10 with the capital as mapped character (sharp s and digits map to
// themselves; accented small letters without a capital of their own in code
// page 437 map to the capital of their base letter); "." class 2; ":" class
// 1; every other character class 0 (a separator) and mapped to itself, so
// CR, blank, "$", "(", ")", "=", ",", ";" and 0x1A translate to themselves.
// "-" is a separator too: text typed in today's editors has no hyphenation
// at line ends, so a hyphenated word is indexed as its parts (class 3, the
// hyphenation mark, would join them). Display table and title table: the
// identity (line feeds and tabs stay themselves; the text readers turn them
// into blanks).
// Terminal: ANSI sequences, cursor ESC [ ASCROW ; ASCCOL H with cursor
// offset 1, erase line ESC [ K, clear screen ESC [ H ESC [ 2 J; init and exit
// sequences empty (nothing to set up or undo on an ANSI terminal).
// Drive A admitted and default; word processor EDITOR; extension TXT; no line
// prefix; header skip 0; CR LF line ends in saved and generated files.
// Document separator "%%%%%", which any editor can type and ordinary text
// does not hold, and it is its own label ("Sollen die Dokumente durch %%%%%
// getrennt werden?").
#ifndef KV_COMMON_DEFAULT_CONFIG_H_
#define KV_COMMON_DEFAULT_CONFIG_H_

#include "common/config.h"

namespace kv {

Configuration DefaultConfiguration();

}  // namespace kv

#endif  // KV_COMMON_DEFAULT_CONFIG_H_
