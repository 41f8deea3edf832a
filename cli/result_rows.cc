/*
 * Turns a document's code page 437 text into a row of UTF-8 fields and prints such a row in one of
 * three formats. RowOfDocument splits off the title and, on request, the body; FormatRow then lays
 * out the fields, and an unset body is left out of the output altogether.
 */
#include "cli/result_rows.h"

#include <nlohmann/json.hpp>

#include "export/host_text.h"
#include "platform/codepage.h"

namespace kv::cli {

std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "text") return Format::kText;
  if (name == "tsv") return Format::kTsv;
  if (name == "json") return Format::kJson;
  return std::nullopt;
}

// Escapes line ends and tabs so that a row stays one line with fixed columns. The backslash is
// doubled as well, which keeps a literal \t in the text distinct from an escaped tab.
std::string TsvField(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string FormatRow(Format format, const ResultRow& row) {
  const std::string number = std::to_string(row.number);
  switch (format) {
    case Format::kText: {
      std::string out = number;
      out += ' ';
      out += row.title;
      out += '\n';
      if (row.text) {
        out += *row.text;
        // The body always ends its line and a blank line follows as separator: "ab" and "ab\n"
        // both come out as "ab\n\n", an empty body as a single "\n".
        if (!row.text->empty() && row.text->back() != '\n') out += "\n";
        out += "\n";
      }
      return out;
    }
    case Format::kTsv: {
      std::string out = number;
      out += '\t';
      out += TsvField(row.title);
      if (row.text) {
        out += '\t';
        out += TsvField(*row.text);
      }
      out += '\n';
      return out;
    }
    case Format::kJson: {
      nlohmann::ordered_json object;
      object["number"] = row.number;
      object["title"] = row.title;
      if (row.text) object["text"] = *row.text;
      return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
  }
  return {};
}

ResultRow RowOfDocument(uint16_t number, std::string_view cp437, size_t header_skip,
                        std::string_view prefix, bool with_text) {
  ResultRow row;
  row.number = number;
  // The skip is clamped because substr throws when it starts past the end; a shorter document
  // gives an empty title.
  std::string_view rest = cp437.substr(std::min(header_skip, cp437.size()));
  const size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
  std::string_view title = rest.substr(0, end);
  if (!prefix.empty() && title.starts_with(prefix)) title.remove_prefix(prefix.size());
  row.title = Cp437ToUtf8(title);
  if (with_text) {
    rest.remove_prefix(end);
    // Drops exactly one line end, with CR LF counted as one: "TITLE\r\n\r\nBody" leaves
    // "\r\nBody", so a blank line after the title is kept.
    if (rest.starts_with("\r\n")) {
      rest.remove_prefix(2);
    } else if (!rest.empty()) {
      rest.remove_prefix(1);
    }
    row.text = exporter::ToHostText(rest);
  }
  return row;
}

}  // namespace kv::cli
