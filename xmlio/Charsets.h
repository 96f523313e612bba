// The 8-bit and East Asian character encodings a document may be in besides UTF-8, UTF-16 and
// ISO-8859-1, by their IANA names and usual aliases, and their decoding to UTF-8 as Windows' own
// code-page conversion decodes them, the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xmlio {

// A run of byte sequences of a multi-byte encoding (a single byte, or lead * 256 + trail) and the
// code point of the first; the others follow it one by one. kRefusedCode: none is a character.
struct CodeRange {
  uint16_t first;
  uint16_t last;
  uint16_t code;
};

// A code point no table gives: the sequence is not a character of the encoding.
constexpr uint16_t kRefusedCode = 0xFFFF;

// How the bytes of an encoding make up its characters.
enum class Structure : uint8_t {
  kSingleByte,  // one byte each, decoded by the table `high`
  kShiftJis,    // leads 0x81-0x9F and 0xE0-0xFC take one more byte
  kEucJp,       // leads 0x8E and 0xA1-0xFE take one more byte; 0x8F (three bytes) is refused
  kDoubleByte,  // leads 0x81-0xFE take one more byte
  kGb18030,     // as kDoubleByte; a lead followed by a digit starts a four-byte sequence, refused
};

// One character encoding. `name` is the name messages use. A single-byte encoding decodes by its own
// table; a multi-byte one by the system's converter (`converter` names it to iconv, `codePage` to
// Windows), except for the sequences in `overrides`, which are decided here on every system.
struct Charset {
  const char* name;
  Structure structure;
  const uint16_t* high;  // code points of the bytes 0x80-0xFF of a single-byte encoding
  const CodeRange* overrides;
  size_t overrideCount;
  const char* converter;
  unsigned codePage;
};

// The encoding that `name` (a name from an XML declaration) stands for, matched case-insensitively
// against the IANA names and aliases; nullptr when the name is not known. UTF-8, UTF-16 and
// ISO-8859-1 are not in this table (the XML layer decodes them itself): use CanonicalCharsetName to
// recognise their aliases.
const Charset* FindCharset(std::string_view name);

// The canonical name ("UTF-8", "UTF-16", "UTF-16LE", "UTF-16BE", "ISO-8859-1") of an alias of one of
// the encodings the XML layer decodes itself; "" for any other.
std::string_view CanonicalCharsetName(std::string_view name);

// Every encoding FindCharset knows, under its own name.
const Charset* AllCharsets(size_t& count);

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

// The system's converter of a multi-byte encoding (iconv, or Windows' code-page conversion), which
// DecodeToUtf8 uses for the sequences its tables leave to it. Exposed for the tests that compare it.
class SystemDecoder {
 public:
  explicit SystemDecoder(const Charset& charset);
  ~SystemDecoder();
  SystemDecoder(const SystemDecoder&) = delete;
  SystemDecoder& operator=(const SystemDecoder&) = delete;

  // As DecodeToUtf8, by the system's converter alone; kNoDecoder when the system has none.
  Decoding Decode(const char* bytes, size_t size, std::string& out, size_t& invalidAt);

 private:
  const Charset& charset_;
  void* handle_ = nullptr;  // iconv's descriptor, where iconv is the converter
  bool available_ = false;
};

}  // namespace xmlio
