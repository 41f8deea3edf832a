// SCHREIB and KOPIE: a new document whose text the user writes with the word
// processor; the document copy program takes the text in afterwards.
#ifndef KV_MENU_NEW_DOCUMENT_H_
#define KV_MENU_NEW_DOCUMENT_H_

#include <string_view>

#include "menu/entry_files.h"

namespace kv::menu {

enum class NewDocumentOutcome {
  kStarted,    // registered, title stored, station row at state 1
  kNotFound,   // KOPIE: no such indexed document; nothing registered
  kRefused,    // no document number or record left; nothing registered
  kCancelled,  // Ctrl-C at the title; nothing registered
  kError,      // reported, error flag set
};

// SCHREIB: `copy_from` empty. KOPIE: `copy_from` is the argument word.
NewDocumentOutcome StartNewDocument(EntryFiles& files, bool copy, std::string_view copy_from);

}  // namespace kv::menu

#endif  // KV_MENU_NEW_DOCUMENT_H_
