// The output table of a separation table: 4096 12-bit entries in memory, 256 samples of them in a
// document, Base64-encoded as big-endian 16-bit values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace deviceseries {

// Number of entries of an output table and of the samples stored in a document.
constexpr size_t kOutputTableSize = 4096;
constexpr size_t kOutputTableSamples = 256;

using OutputTable = std::array<uint16_t, kOutputTableSize>;

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
class CBase64 {
 public:
  virtual ~CBase64() = default;
  // The Base64 text of `size` bytes.
  virtual std::string Encode(const uint8_t* data, uint64_t size) const;
  // The bytes of a Base64 text: characters are not validated ("=" counts as 0, characters outside
  // the alphabet as 63), characters after the last complete group of four are ignored, and each
  // trailing "=" (at most three) removes one byte. A text shorter than four characters gives nothing.
  virtual std::string Decode(const char* text, uint64_t size) const;
};

// The 256 samples of a 4096-entry output table: entry round(j * 4095 / 255) for sample j.
std::array<uint16_t, kOutputTableSamples> SampleOutputTable(const OutputTable& table);

// The 4096-entry output table through 256 samples: a natural cubic spline between them, 12-bit
// values in between, the samples themselves at their positions.
OutputTable ExpandOutputTable(const std::array<uint16_t, kOutputTableSamples>& samples);

// The Base64 text of the samples of `table`.
std::string EncodeOutputTable(const OutputTable& table);

// The table whose samples `text` encodes; a text decoding to fewer than 512 bytes leaves the
// missing samples 0.
OutputTable DecodeOutputTable(std::string_view text);

}  // namespace deviceseries
