// The --json outputs of dsrtool, built with nlohmann-json: values are made as JSON values (ordered,
// so that fields come in the order they are given) and written one object a line.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dsrtool {

// A JSON object or array whose fields keep the order they were set in.
using Json = nlohmann::ordered_json;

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

// `text` as a JSON string. Every text of a document is UTF-8, but a file name need not be (on
// POSIX a name is any bytes), and a JSON text must be: a byte that is no part of valid UTF-8 is
// given as the four characters \xHH, as the text output gives a control character, so that every
// JSON parser reads the string and the byte stays readable. (The library's own replacement would
// put U+FFFD in its place and lose which byte it was.)
inline Json JsonText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string valid;
  valid.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (const size_t length = Utf8SequenceAt(text, i); length > 0) {
      valid.append(text.substr(i, length));
      i += length - 1;
    } else {
      valid += "\\x";
      valid += kHex[byte >> 4];
      valid += kHex[byte & 0x0F];
    }
  }
  return Json(std::move(valid));
}

// A JSON string, or null when there is no value.
inline Json JsonTextOrNull(const std::optional<std::string>& value) { return value ? JsonText(*value) : Json(nullptr); }

// `value` on one line, as the --json outputs write each object: {"name": value, "other": value},
// the fields in their order; the strings and numbers as the library writes them.
inline std::string OneLineJson(const Json& value) {
  std::string out;
  if (value.is_object()) {
    out += '{';
    for (auto field = value.begin(); field != value.end(); ++field) {
      if (field != value.begin()) out += ", ";
      out += Json(field.key()).dump() + ": " + OneLineJson(field.value());
    }
    return out + '}';
  }
  if (value.is_array()) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + OneLineJson(value[i]);
    return out + ']';
  }
  return value.dump();
}

}  // namespace dsrtool
