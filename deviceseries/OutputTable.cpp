/*
 * Converts a 4096-entry output table to and from the short Base64 text a document holds. Encoding
 * picks 256 of the entries, splits each into two bytes and turns the 512 bytes into text; decoding
 * rebuilds the samples and fills the entries between them from a natural cubic spline. Both
 * directions take their entry numbers from SamplePositions, and that shared list is what lets a
 * decoded table encode to the same samples again.
 */
#include "deviceseries/OutputTable.h"

#include <algorithm>
#include <cmath>

namespace deviceseries {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a Base64 character: "=" counts as 0 and anything outside the alphabet as 63.
uint32_t Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '=') return 0;
  return 63;
}

// Table index of sample j: the integer part of D + 0.5, D growing by 4095/255 per sample.
std::array<size_t, kOutputTableSamples> SamplePositions() {
  std::array<size_t, kOutputTableSamples> positions{};
  double d = 0.0;
  // The step is about 16.06, so samples 0, 1 and 2 fall on entries 0, 16 and 32, and sample 255 on
  // entry 4095, the last.
  for (size_t j = 0; j < kOutputTableSamples; ++j, d += 4095.0 / 255.0) positions[j] = static_cast<size_t>(d + 0.5);
  return positions;
}

}  // namespace

std::string CBase64::Encode(const uint8_t* data, uint64_t size) const {
  std::string out;
  out.reserve(static_cast<size_t>((size + 2) / 3 * 4));
  uint64_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  // One leftover byte fills one character and two bits of the next, the rest being zero: 0x4D
  // gives "TQ==". Two leftover bytes take three characters.
  if (size - i == 1) {
    const uint32_t group = uint32_t{data[i]} << 16;
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out += "==";
  } else if (size - i == 2) {
    const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::string CBase64::Decode(const char* text, uint64_t size) const {
  uint64_t padding = 0;
  while (padding < 3 && padding < size && text[size - 1 - padding] == '=') ++padding;
  const uint64_t groups = size / 4;
  std::string out;
  out.reserve(static_cast<size_t>(groups * 3));
  for (uint64_t g = 0; g < groups; ++g) {
    const char* c = text + g * 4;
    const uint32_t group = (Base64Value(c[0]) << 18) | (Base64Value(c[1]) << 12) | (Base64Value(c[2]) << 6) | Base64Value(c[3]);
    out.push_back(static_cast<char>((group >> 16) & 0xFF));
    out.push_back(static_cast<char>((group >> 8) & 0xFF));
    out.push_back(static_cast<char>(group & 0xFF));
  }
  // "=" was decoded as 0 above, so the surplus bytes go now: "TQ==" gives 3 bytes less 2. The
  // comparison keeps the unsigned subtraction from wrapping when there are no groups.
  out.resize(static_cast<size_t>(groups * 3 > padding ? groups * 3 - padding : 0));
  return out;
}

std::array<uint16_t, kOutputTableSamples> SampleOutputTable(const std::array<uint16_t, kOutputTableSize>& table) {
  static const std::array<size_t, kOutputTableSamples> positions = SamplePositions();
  std::array<uint16_t, kOutputTableSamples> samples{};
  for (size_t j = 0; j < kOutputTableSamples; ++j) samples[j] = table[positions[j]];
  return samples;
}

std::array<uint16_t, kOutputTableSize> ExpandOutputTable(const std::array<uint16_t, kOutputTableSamples>& samples) {
  constexpr size_t n = kOutputTableSamples;
  // Knots spaced by 1/256 of the range, so the last one sits at 65279.00390625.
  std::array<double, n> x{}, y{}, z{}, d{}, r{};
  std::array<double, n - 1> h{}, s{};
  for (size_t i = 0; i < n; ++i) {
    x[i] = 65535.0 * (static_cast<double>(i) / 256.0);
    y[i] = 65535.0 * (static_cast<double>(samples[i]) / 4096.0);
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    h[i] = x[i + 1] - x[i];
    s[i] = (y[i + 1] - y[i]) / h[i];
  }
  // Natural cubic spline: z is a sixth of the second derivative, zero at both ends; the tridiagonal
  // system is solved by forward elimination and back substitution.
  d[1] = 2.0 * (x[2] - x[0]);
  r[1] = s[1] - s[0];
  // Rows 1 to 254 belong to the inner knots; each pass eliminates z[k] from the next row, so row k
  // must be final before row k + 1 is formed.
  for (size_t k = 1; k <= n - 3; ++k) {
    const double m = h[k] / d[k];
    r[k + 1] = (s[k + 1] - s[k]) - m * r[k];
    d[k + 1] = 2.0 * (x[k + 2] - x[k]) - m * h[k];
  }
  // Runs downwards because z[j] needs z[j + 1]; z[255] and z[0] keep their initial 0.
  for (size_t j = n - 2; j >= 1; --j) z[j] = (r[j] - h[j] * z[j + 1]) / d[j];

  std::array<uint16_t, kOutputTableSize> table{};
  const double lowest = std::floor(x[0]);
  const double highest = std::floor(x[n - 1]);
  for (size_t k = 0; k < kOutputTableSize; ++k) {
    double w = std::floor(65535.0 * static_cast<double>(k) / 4095.0);
    // Entries from 4080 on would lie past the last knot and are evaluated at 65279, so the search
    // below finds a knot and x[i + 1] exists.
    w = std::min(std::max(w, lowest), highest);
    // The first knot at or after w ends the interval.
    size_t first = 0, last = n - 1;  // search over knots 0 to 254
    while (first < last) {
      const size_t middle = (first + last) / 2;
      if (x[middle] >= w) last = middle;
      else first = middle + 1;
    }
    // For w = 300, between knots 1 (about 256) and 2 (about 512), first is 2 and i is 1; w = 0
    // stops at knot 0 and uses interval 0.
    const size_t i = first == 0 ? 0 : first - 1;
    const double t = w - x[i];
    const double width = x[i + 1] - x[i];
    const double value = y[i] + t * (s[i] - width * (2.0 * z[i] + z[i + 1]) + t * (3.0 * z[i] + t * (z[i + 1] - z[i]) / width));
    uint32_t entry;
    // The spline can overshoot its samples, and converting a double outside the range of uint32_t
    // is undefined, so the bounds are tested first. The shift below then turns 16 bits into 12:
    // 65535 becomes 4095.
    if (value >= 65535.0) entry = 65535;
    else if (value < 0.0) entry = 0;
    else entry = static_cast<uint32_t>(value);
    table[k] = static_cast<uint16_t>(entry >> 4);
  }
  static const std::array<size_t, kOutputTableSamples> positions = SamplePositions();
  // Comes last because it overwrites spline results, which may differ from the samples;
  // SampleOutputTable must get the exact values back.
  for (size_t j = 0; j < n; ++j) table[positions[j]] = samples[j];
  return table;
}

std::string EncodeOutputTable(const OutputTable& table) {
  const std::array<uint16_t, kOutputTableSamples> samples = SampleOutputTable(table);
  uint8_t bytes[2 * kOutputTableSamples];
  for (size_t j = 0; j < kOutputTableSamples; ++j) {
    bytes[2 * j] = static_cast<uint8_t>(samples[j] >> 8);
    bytes[2 * j + 1] = static_cast<uint8_t>(samples[j] & 0xFF);
  }
  return CBase64().Encode(bytes, sizeof bytes);
}

OutputTable DecodeOutputTable(std::string_view text) {
  const std::string bytes = CBase64().Decode(text.data(), text.size());
  // A text decoding to fewer than 512 bytes leaves the missing samples 0.
  std::array<uint16_t, kOutputTableSamples> samples{};
  for (size_t j = 0; j < kOutputTableSamples; ++j) {
    // The cast to uint8_t matters where char is signed: a byte 0xFF would otherwise widen to
    // 0xFFFF.
    const auto byteAt = [&bytes](size_t i) -> uint16_t { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    samples[j] = static_cast<uint16_t>((byteAt(2 * j) << 8) | byteAt(2 * j + 1));
  }
  return ExpandOutputTable(samples);
}

}  // namespace deviceseries
