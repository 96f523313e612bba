// Writing JSON texts for dsrtool's --json output.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dsrtool {

// The length of the UTF-8 sequence that starts at text[at], or 0 when the bytes there are none
// (a stray continuation byte, a cut or overlong sequence, a surrogate, a code past U+10FFFF).
inline size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  char32_t code = 0, minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// `text` as a JSON string, quotes included: control characters, quotation marks and backslashes
// escaped. Every text of a document is UTF-8, but a file name need not be (on POSIX a name is any
// bytes): a byte that is no part of valid UTF-8 is given as the four characters \xHH, as the text
// output gives a control character, so that every JSON parser reads the string.
inline std::string JsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else if (byte < 0x80) {
      out += c;
    } else if (const size_t length = Utf8SequenceAt(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length - 1;
    } else {
      out += "\\\\x";
      static const char kUpperHex[] = "0123456789ABCDEF";
      out += kUpperHex[byte >> 4];
      out += kUpperHex[byte & 0x0F];
    }
  }
  return out + "\"";
}

// A JSON string, or null when there is no value.
inline std::string JsonValue(const std::optional<std::string>& value) { return value ? JsonString(*value) : "null"; }

inline const char* JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace dsrtool
