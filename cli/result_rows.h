// The lines `belmora query` writes for the selected documents, in UTF-8 with
// LF line ends, one document after the other:
//
//   text   "NUMBER TITLE", with the text: then the text's lines and an
//          empty line
//   tsv    "NUMBER<TAB>TITLE", with the text: "<TAB>TEXT"; in TITLE and
//          TEXT a backslash is written "\\", a tab "\t", a line feed "\n"
//          and a carriage return "\r", so a document is always one line
//   json   one JSON object a line: {"number":N,"title":"..."}, with the
//          text: "text":"..." too (nlohmann::json's escaping)
#ifndef KV_CLI_RESULT_ROWS_H_
#define KV_CLI_RESULT_ROWS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::cli {

enum class Format { kText, kTsv, kJson };

// "text", "tsv", "json"; nullopt for any other name.
std::optional<Format> FormatNamed(std::string_view name);

// A selected document: its title (the first line of its text after the
// configured header bytes, without the line prefix) and the text after
// that line, both UTF-8 with LF line ends.
struct ResultRow {
  uint16_t number = 0;
  std::string title;
  std::optional<std::string> text;
};

// The row's output, ended by a line feed.
std::string FormatRow(Format format, const ResultRow& row);

// Splits a stored document (code page 437, CR LF line ends) into its title
// and the text after the title line.
ResultRow RowOfDocument(uint16_t number, std::string_view cp437, size_t header_skip,
                        std::string_view prefix, bool with_text);

// The TSV form of a field.
std::string TsvField(std::string_view utf8);

}  // namespace kv::cli

#endif  // KV_CLI_RESULT_ROWS_H_
