// Document texts for the host: UTF-8 with LF line ends, file names for one
// file per document, and the splitting of a saved text into its documents.
#ifndef KV_EXPORT_HOST_TEXT_H_
#define KV_EXPORT_HOST_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::exporter {

// Code page 437 text with CR LF (or CR alone) line ends as UTF-8 with LF line
// ends.
std::string ToHostText(std::string_view cp437);

// The documents of a text that holds several, split at every `separator` the
// way LESE splits a file (the separator itself belongs to none); an empty
// separator leaves the text whole.
std::vector<std::string> SplitDocuments(std::string_view text, std::string_view separator);

// "00042-Title_of_it.txt": the number with five digits, and the document's
// title (its first line after `header_skip` bytes, without the line
// `prefix`), letters (UTF-8), digits, "-" and "." kept, every run of other
// characters one "_", at most 40 characters; just the number when nothing is
// left. Never holds "/", a control character, or starts with ".".
std::string DocumentFileName(unsigned number, std::string_view cp437_text, size_t header_skip,
                             std::string_view prefix);

}  // namespace kv::exporter

#endif  // KV_EXPORT_HOST_TEXT_H_
