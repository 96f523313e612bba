// The --json outputs of dsrtool, built with nlohmann-json: values are made as JSON values (ordered,
// so that fields come in the order they are given) and written one object a line.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/dsrtool/TextOutput.h"

namespace dsrtool {

// A JSON object or array whose fields keep the order they were set in.
using Json = nlohmann::ordered_json;

// `text` as a JSON string. Every text of a document is UTF-8, but a file name need not be (on
// POSIX a name is any bytes), and a JSON text must be: a byte that is no part of valid UTF-8 is
// given as the four characters \xHH, so that every JSON parser reads the string and the byte stays
// readable (the text output writes such a byte as \NNN, see OneLine). (The library's own replacement would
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
