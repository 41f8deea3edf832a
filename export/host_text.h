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

// True when every line end of the text is CR LF: its host form with LF line
// ends gives the same text back through LESE (which reads a file that has
// line feeds and no CR with CR LF line ends).
bool CrLfLineEnds(std::string_view cp437);

// The host form of texts that LESE is to read back as they are: UTF-8, and
// with `lf_line_ends` CR LF as LF; otherwise every line end stays as it is
// (a lone CR, a lone LF), since LESE reads a file that holds a CR byte for
// byte.
std::string ToExactHostText(std::string_view cp437, bool lf_line_ends);

// Appends a document's text (code page 437) to a file's text so that LESE
// reads it back as that text: every separator in it, and the backslashes
// right before one, written as menu/external_files.h reads them; with
// `separator_follows` the separator that ends the document is appended too,
// after backslashes where the text ends in a backslash or in characters
// that would run into the separator. A separator holding a backslash
// cannot be written so: the text is appended as it is.
void AppendForLese(std::string& file, std::string_view cp437, std::string_view separator,
                   bool separator_follows);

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
