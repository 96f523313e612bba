// Fuzz target: the value codec. Every input is taken as a text (and as raw bytes) by each codec in
// turn, and each must keep its round-trip promise on it:
// - escaped text: encoding gives only the allowed characters and \xHH sequences, and decodes to the
//   same bytes; decoding any text either fails with one of its two messages or gives bytes that
//   encode and decode to themselves;
// - Base64: encoding decodes to the same bytes; decoding any text gives bytes that survive encoding;
// - the output table: 256 samples expanded to 4096 entries and sampled again give the same samples;
// - integers, reals (as 64 and as 32 bits, and stored as integers) and booleans: the text a value is
//   written as reads back to the value, so a second write gives the same text.
// The sanitizers check that no input reaches undefined behaviour on the way.
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "deviceseries/SeparationInfo.h"
#include "xmlio/Values.h"

namespace {

[[noreturn]] void Violated(const char* what, std::string_view input) {
  std::fprintf(stderr, "value codec property violated: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

void CheckEscapes(std::string_view input) {
  const std::string encoded = xmlio::encodeEscapedString(input);
  size_t escaped = 0;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '\\') {
      if (i + 3 >= encoded.size()) Violated("escape cut short", input);
      if (encoded[i + 1] != 'x' || !IsUpperHex(encoded[i + 2]) || !IsUpperHex(encoded[i + 3])) Violated("malformed escape", input);
      ++escaped;
      i += 3;
    } else if (c < 0x20 || c > 0x7E || std::strchr("\"&'<>", c) != nullptr) {
      Violated("a byte that must be escaped passed through", input);
    }
  }
  if (encoded.size() != input.size() + 3 * escaped) Violated("encoded length is not the input length plus 3 per escape", input);
  if (xmlio::decodeEscapedString(encoded) != input) Violated("escaped text does not decode to its bytes", input);

  try {
    const std::string decoded = xmlio::decodeEscapedString(input);
    if (decoded.size() > input.size()) Violated("decoding made the text longer", input);
    if (xmlio::decodeEscapedString(xmlio::encodeEscapedString(decoded)) != decoded) Violated("decoded bytes do not survive", input);
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    if (message != "decodeEscapedString(): invalid source string" && message != "decodeEscapedString(): unrecognized escape sequence") {
      Violated("decoding failed with an unexpected message", input);
    }
  }
}

void CheckBase64(std::string_view input) {
  const deviceseries::CBase64 codec;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  const std::string encoded = codec.Encode(bytes, input.size());
  if (encoded.size() != (input.size() + 2) / 3 * 4) Violated("Base64 length", input);
  if (codec.Decode(encoded.data(), encoded.size()) != input) Violated("Base64 does not decode to its bytes", input);

  const std::string decoded = codec.Decode(input.data(), input.size());
  if (decoded.size() > input.size()) Violated("Base64 decoding made the text longer", input);
  const std::string again = codec.Encode(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size());
  if (codec.Decode(again.data(), again.size()) != decoded) Violated("decoded Base64 does not survive", input);
}

void CheckOutputTable(std::string_view input) {
  if (input.size() < 2 * deviceseries::kOutputTableSamples) return;
  std::array<uint16_t, deviceseries::kOutputTableSamples> samples{};
  for (size_t j = 0; j < samples.size(); ++j) {
    samples[j] = static_cast<uint16_t>((static_cast<uint8_t>(input[2 * j]) << 8) | static_cast<uint8_t>(input[2 * j + 1]));
  }
  if (deviceseries::SampleOutputTable(deviceseries::ExpandOutputTable(samples)) != samples) {
    Violated("the output table does not keep its samples", input);
  }
}

void CheckScalars(std::string_view input) {
  const int32_t integer = xmlio::ParseInteger(input);
  if (xmlio::ParseInteger(xmlio::FormatInteger(integer)) != integer) Violated("integer text does not read back", input);
  if (input.size() >= 8) {
    int64_t wide = 0;
    std::memcpy(&wide, input.data(), sizeof wide);
    const int32_t expected = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : static_cast<int32_t>(wide);
    if (xmlio::ParseInteger(xmlio::FormatInteger(wide)) != expected) Violated("a wide integer does not saturate", input);
  }

  const double real = xmlio::ParseReal(input);
  const std::string written = xmlio::FormatReal(real);
  if (xmlio::FormatReal(xmlio::ParseReal(written)) != written) Violated("a 64-bit real is not written the same twice", input);
  const std::string writtenFloat = xmlio::FormatReal(xmlio::NarrowToFloat(real));
  if (xmlio::FormatReal(xmlio::NarrowToFloat(xmlio::ParseReal(writtenFloat))) != writtenFloat) {
    Violated("a 32-bit real is not written the same twice", input);
  }
  const int32_t truncated = xmlio::TruncateToInteger(real);
  if (xmlio::TruncateToInteger(xmlio::ParseReal(xmlio::FormatInteger(truncated))) != truncated) {
    Violated("a real stored as an integer does not read back", input);
  }

  if (xmlio::ParseBoolean(input) != (input == "true")) Violated("a boolean other than \"true\" read as true", input);
  for (const bool value : {false, true}) {
    if (xmlio::ParseBoolean(xmlio::FormatBoolean(value)) != value) Violated("a boolean does not read back", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckEscapes(input);
  CheckBase64(input);
  CheckOutputTable(input);
  CheckScalars(input);
  return 0;
}
