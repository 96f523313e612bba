#include "xmlio/Values.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace xmlio {
namespace {

// isspace in the C locale, independent of the process locale.
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t SkipSpace(std::string_view text, size_t i) {
  while (i < text.size() && IsCSpace(text[i])) ++i;
  return i;
}

// Decides whether a number that from_chars found out of range overflowed or underflowed, from the
// position of its first significant digit and its exponent. For a hexadecimal number (given without
// its "0x") both are counted in bits, since its exponent is binary.
bool OutOfRangeIsOverflow(std::string_view number, bool hex) {
  const auto isDigit = [hex](char c) { return hex ? HexDigitValue(c) >= 0 : c >= '0' && c <= '9'; };
  const long long digitWeight = hex ? 4 : 1;
  size_t i = 0;
  bool seenSignificant = false;
  long long integerDigits = 0;
  long long leadingFractionZeros = 0;
  for (; i < number.size() && isDigit(number[i]); ++i) {
    if (number[i] != '0') seenSignificant = true;
    if (seenSignificant) ++integerDigits;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && isDigit(number[i]); ++i) {
      if (!seenSignificant && number[i] == '0') ++leadingFractionZeros;
      else seenSignificant = true;
    }
  }
  long long magnitude = integerDigits > 0 ? digitWeight * (integerDigits - 1) : -digitWeight * (leadingFractionZeros + 1);
  const auto isExponentMark = [hex](char c) { return hex ? c == 'p' || c == 'P' : c == 'e' || c == 'E'; };
  if (i < number.size() && isExponentMark(number[i])) {
    ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    long long exponent = 0;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      exponent = std::min<long long>(exponent * 10 + (number[i] - '0'), 1000000000LL);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

}  // namespace

int32_t ParseInteger(std::string_view text) {
  size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Saturate as strtol does once the magnitude leaves the 32-bit range; the clamp below then gives
  // the nearest 32-bit bound, on platforms with a 32-bit and a 64-bit long alike.
  constexpr int64_t kLimit = int64_t{1} << 32;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

// `text` without the blanks around it.
std::string_view Trimmed(std::string_view text) {
  const size_t first = SkipSpace(text, 0);
  size_t last = text.size();
  while (last > first && IsCSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i;
}

}  // namespace

StrictValue CheckInteger(std::string_view text) {
  text = Trimmed(text);
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const size_t digits = i;
  i = SkipDigits(text, i);
  if (i == digits || i != text.size()) return StrictValue::kMalformed;
  // ParseInteger saturates: a value at a bound is beyond it unless the text says the bound itself.
  const int32_t value = ParseInteger(text);
  if (value == std::numeric_limits<int32_t>::max() || value == std::numeric_limits<int32_t>::min()) {
    int64_t magnitude = 0;
    for (size_t j = digits; j < text.size() && magnitude <= (int64_t{1} << 32); ++j) magnitude = magnitude * 10 + (text[j] - '0');
    const int64_t exact = text[0] == '-' ? -magnitude : magnitude;
    if (exact != value) return StrictValue::kOutOfRange;
  }
  return StrictValue::kValid;
}

StrictValue CheckReal(std::string_view text, bool singlePrecision) {
  text = Trimmed(text);
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const size_t integral = i;
  i = SkipDigits(text, i);
  size_t digits = i - integral;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = ++i;
    i = SkipDigits(text, i);
    digits += i - fraction;
  }
  if (digits == 0) return StrictValue::kMalformed;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t exponent = i;
    i = SkipDigits(text, i);
    if (i == exponent) return StrictValue::kMalformed;
  }
  if (i != text.size()) return StrictValue::kMalformed;
  const double value = ParseReal(text);
  if (!std::isfinite(value) || (singlePrecision && std::fabs(value) > FLT_MAX)) return StrictValue::kOutOfRange;
  return StrictValue::kValid;
}

double ParseReal(std::string_view text) {
  size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars takes its own minus sign; strtod allows only one sign.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  double value = 0.0;
  const bool hex = last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
  std::from_chars_result result{};
  if (hex) {
    result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    // "0x" without hexadecimal digits is the number 0 followed by junk.
    if (result.ec == std::errc::invalid_argument) return negative ? -0.0 : 0.0;
    if (result.ec == std::errc::result_out_of_range) {
      std::string_view number(first + 2, static_cast<size_t>(result.ptr - first - 2));
      value = OutOfRangeIsOverflow(number, true) ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else {
    result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
      std::string_view number(first, static_cast<size_t>(result.ptr - first));
      value = OutOfRangeIsOverflow(number, false) ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  return negative ? -value : value;
}

bool ParseBoolean(std::string_view text) { return text == "true"; }

float NarrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(value)) return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

int32_t TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string FormatInteger(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// "%.3f" of `value` by integer arithmetic when that is exact: the value scaled by 1000 and rounded
// to the nearest integer gives the digits, unless the scaled value lies so close to a tie (x.5)
// that the rounding error of the scaling could decide it. Returns the length, 0 when it does not
// apply (then the general conversion decides).
size_t FormatThreeDecimals(double value, char* buffer) {
  if (!(std::fabs(value) < 1e9)) return 0;  // NaN, infinities and large magnitudes
  const double scaled = value * 1000.0;
  const double rounded = std::nearbyint(scaled);
  // |scaled| < 1e12: the scaling errs by at most 2^-14; ties and near-ties go the exact way.
  if (std::fabs(std::fabs(scaled - rounded) - 0.5) < 1e-3) return 0;
  const auto magnitude = static_cast<uint64_t>(std::fabs(rounded));
  char digits[24];
  size_t count = 0;
  uint64_t rest = magnitude;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 || count < 4);
  size_t length = 0;
  // printf keeps the sign of a negative value that rounds to zero ("-0.000").
  if (std::signbit(value)) buffer[length++] = '-';
  while (count > 3) buffer[length++] = digits[--count];
  buffer[length++] = '.';
  while (count > 0) buffer[length++] = digits[--count];
  return length;
}

}  // namespace

size_t FormatRealInto(double value, int precision, char* buffer, size_t size) {
  if (precision == 3 && size >= 24) {
    const size_t length = FormatThreeDecimals(value, buffer);
    if (length != 0) return length;
  }
  const auto result = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, precision);
  return result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0;
}

std::string FormatReal(double value, int precision) {
  char buffer[400];
  const size_t length = FormatRealInto(value, precision, buffer, sizeof buffer);
  if (length != 0) return std::string(buffer, length);
  // Only a precision of hundreds of digits gets here. The widest fixed form of a double: 309 integer
  // digits, sign, point and the decimals.
  std::string text(static_cast<size_t>(precision) + 320, '\0');
  const auto wide = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, precision);
  text.resize(wide.ec == std::errc() ? static_cast<size_t>(wide.ptr - text.data()) : 0);
  return text;
}

std::string encodeEscapedString(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= 0x20 && byte <= 0x7E && c != '"' && c != '&' && c != '\'' && c != '<' &&
                       c != '>' && c != '\\';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('\\');
      out.push_back('x');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

namespace {

// The byte that strtol(pair, nullptr, 16) gives for a two-character text, keeping the low 8 bits:
// blanks and a sign may lead, a pair that is not hexadecimal gives 0, a partly hexadecimal pair
// its leading digit.
unsigned char DecodeHexPair(char first, char second) {
  const char pair[3] = {first, second, '\0'};
  size_t i = 0;
  while (i < 2 && IsCSpace(pair[i])) ++i;
  bool negative = false;
  if (i < 2 && (pair[i] == '+' || pair[i] == '-')) negative = pair[i++] == '-';
  long value = 0;
  for (; i < 2 && HexDigitValue(pair[i]) >= 0; ++i) value = value * 16 + HexDigitValue(pair[i]);
  if (negative) value = -value;
  return static_cast<unsigned char>(static_cast<unsigned long>(value) & 0xFFu);
}

}  // namespace

std::string decodeEscapedString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) throw std::runtime_error("decodeEscapedString(): invalid source string");
    if (text[i + 1] != 'x') throw std::runtime_error("decodeEscapedString(): unrecognized escape sequence");
    if (i + 3 >= text.size()) throw std::runtime_error("decodeEscapedString(): invalid source string");
    out.push_back(static_cast<char>(DecodeHexPair(text[i + 2], text[i + 3])));
    i += 4;
  }
  return out;
}

}  // namespace xmlio
