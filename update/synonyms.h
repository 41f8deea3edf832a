// The synonym file "<d>:SYNONYM.<ext>": groups of a main word and its members.
//
//   definition = main-word "=" word { "," word } ";"
//
// Words are runs of word characters (class 10) in their mapped form, 2 to 20
// characters; blanks and line ends separate tokens. Reading the file writes
// the groups to SYNTAB.KV0 and one word record per word into the word file
// (document number = minus the record of the group's main word, kind 'M' or
// 'S'). Every syntax error is reported and parsing goes on to the end of the
// file; after any error no synonym of the file is kept (the word file is
// emptied again and SYNTAB.KV0 deleted). Only file errors set the error flag.
#ifndef KV_UPDATE_SYNONYMS_H_
#define KV_UPDATE_SYNONYMS_H_

#include <string_view>

#include "update/word_file.h"

namespace kv {

// `synonym_name` is the synonym file, `syntab_name` the table to write; the
// word file holds no document words yet.
void ReadSynonyms(std::string_view synonym_name, std::string_view syntab_name, WordFile& words);

}  // namespace kv

#endif  // KV_UPDATE_SYNONYMS_H_
