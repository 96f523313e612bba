// Writing JSON texts for dsrtool's --json output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dsrtool {

// `text` as a JSON string, quotes included. The text is UTF-8 (every text of a document is); control
// characters, quotation marks and backslashes are escaped.
inline std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A JSON string, or null when there is no value.
inline std::string JsonValue(const std::optional<std::string>& value) { return value ? JsonString(*value) : "null"; }

inline const char* JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace dsrtool
