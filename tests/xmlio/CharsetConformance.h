// Checks the decoding of every encoding against the committed table of cases in
// tests/xmlio/charsets/ (one file per encoding, named by it): "BYTES -> CODE POINTS" or
// "BYTES -> refused", in hexadecimal. Shared by the native tests and charset_conformance.exe, which
// runs the same check on the Windows build under Wine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xmlio/Charsets.h"

namespace charsettest {

// Code points of a UTF-8 text the decoder wrote (always well-formed).
inline std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    codes.push_back(code);
    i += length;
  }
  return codes;
}

inline std::string Hex(const std::vector<uint32_t>& codes, int width) {
  std::string text;
  char buffer[16];
  for (const uint32_t code : codes) {
    std::snprintf(buffer, sizeof buffer, "%s%0*X", text.empty() ? "" : " ", width, static_cast<unsigned>(code));
    text += buffer;
  }
  return text;
}

// What one decoding gave: the code points, or "refused".
using Decoder = std::string (*)(const xmlio::Charset&, const std::string&);

inline std::string DecodeWithLayer(const xmlio::Charset& charset, const std::string& bytes) {
  std::string out;
  size_t invalidAt = bytes.size();
  const xmlio::Decoding result = xmlio::DecodeToUtf8(charset, bytes.data(), bytes.size(), out, invalidAt);
  if (result == xmlio::Decoding::kNoDecoder) return "no decoder";
  if (result == xmlio::Decoding::kInvalid) {
    return invalidAt < bytes.size() ? "refused" : "refused past the end (" + std::to_string(invalidAt) + ")";
  }
  return Hex(CodePoints(out), 4);
}

// The system's converter alone, for a multi-byte encoding (to review where it parts from the table).
inline std::string DecodeWithSystem(const xmlio::Charset& charset, const std::string& bytes) {
  if (charset.structure == xmlio::Structure::kSingleByte) return DecodeWithLayer(charset, bytes);
  xmlio::SystemDecoder system(charset);
  std::string out;
  size_t invalidAt = 0;
  const xmlio::Decoding result = system.Decode(bytes.data(), bytes.size(), out, invalidAt);
  if (result == xmlio::Decoding::kNoDecoder) return "no decoder";
  return result == xmlio::Decoding::kInvalid ? "refused" : Hex(CodePoints(out), 4);
}

struct Result {
  size_t cases = 0;
  std::vector<std::string> mismatches;  // "FILE: BYTES -> got GOT, the table says EXPECTED"
};

// Checks every case of the table file `path` of encoding `name` with `decode`.
inline Result CheckTable(const std::string& path, const std::string& name, Decoder decode = &DecodeWithLayer) {
  Result result;
  const xmlio::Charset* charset = xmlio::FindCharset(name);
  if (!charset) {
    result.mismatches.push_back(name + ": no such encoding");
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.mismatches.push_back(path + ": cannot read");
    return result;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) {
      result.mismatches.push_back(name + ": a line that is no case: " + line);
      continue;
    }
    std::string bytes;
    std::istringstream hex(line.substr(0, arrow));
    for (unsigned byte = 0; hex >> std::hex >> byte;) bytes += static_cast<char>(byte);
    const std::string expected = line.substr(arrow + 4);
    const std::string got = decode(*charset, bytes);
    ++result.cases;
    if (got != expected) {
      result.mismatches.push_back(name + ": " + line.substr(0, arrow) + " -> got " + got + ", the table says " + expected);
    }
  }
  return result;
}

}  // namespace charsettest
