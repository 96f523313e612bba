// The 8-bit and East Asian character encodings a document may be in besides UTF-8 and UTF-16, by
// their IANA names and usual aliases, and their decoding to UTF-8 by the system's own converter
// (iconv on POSIX systems, the code-page conversion of Windows).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xmlio {

// One character encoding. `name` is the name messages use; `converter` names it to iconv, and
// `codePage` is its Windows code page (0 where Windows has none).
struct Charset {
  const char* name;
  const char* converter;
  unsigned codePage;
};

// The encoding that `name` (a name from an XML declaration) stands for, matched case-insensitively
// against the IANA names and aliases; nullptr when the name is not known. UTF-8, UTF-16, ISO-8859-1,
// US-ASCII and windows-1252 are not in this table (the XML layer decodes them itself): use
// CanonicalCharsetName to recognise their aliases.
const Charset* FindCharset(std::string_view name);

// The canonical name ("UTF-8", "UTF-16", "UTF-16LE", "UTF-16BE", "ISO-8859-1", "US-ASCII",
// "windows-1252") of an alias of one of the encodings the XML layer decodes itself; "" for any other.
std::string_view CanonicalCharsetName(std::string_view name);

// How decoding ended.
enum class Decoding {
  kDecoded,     // every byte decoded
  kInvalid,     // a byte sequence is not a character of the encoding
  kNoDecoder,   // this system has no converter for the encoding
};

// Decodes `size` bytes in `charset` into UTF-8, appended to `out`. On kInvalid, `invalidAt` is the
// offset of the first byte that does not decode and `out` holds the characters before it. Throws
// std::bad_alloc when memory runs out.
Decoding DecodeToUtf8(const Charset& charset, const char* bytes, size_t size, std::string& out, size_t& invalidAt);

}  // namespace xmlio
