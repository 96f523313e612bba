// Text forms of the scalar value kinds of a device description, parsed and formatted in the C locale
// whatever the process locale is, and defined on every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xmlio {

// Reads a decimal integer the way atoi does: leading blanks, an optional sign, digits; trailing text
// is ignored and a text without digits gives 0. Values beyond 32 bits saturate at the nearest bound.
int32_t ParseInteger(std::string_view text);

// Reads a real number the way atof does: leading blanks, a decimal or hexadecimal number, "inf" or
// "nan"; trailing text is ignored and a text without a number gives 0. Overflow gives an infinity.
double ParseReal(std::string_view text);

// True only for the exact text "true".
bool ParseBoolean(std::string_view text);

// Narrows to 32 bits: finite values beyond the float range saturate at +/-FLT_MAX; inf and NaN stay.
float NarrowToFloat(double value);

// Truncates toward zero; NaN gives 0 and values beyond 32 bits saturate at the nearest bound.
int32_t TruncateToInteger(double value);

// Decimal text of an integer: leading "-" when negative, no leading zeros.
std::string FormatInteger(int64_t value);

// Text of a real with exactly `precision` decimals, as printf "%.*f" gives it ("305.000", "-0.000").
std::string FormatReal(double value, int precision = 3);

// FormatReal into `buffer` of `size` bytes; returns the length, 0 when the text does not fit.
size_t FormatRealInto(double value, int precision, char* buffer, size_t size);

// The strict reading of a scalar's text, for checkers: the readers above take the leading number of
// any text, a checker wants to know whether the text is wholly a value and whether that value fits.
enum class StrictValue { kValid, kMalformed, kOutOfRange };

// A decimal integer (optional sign, digits, blanks around it) within 32 bits.
StrictValue CheckInteger(std::string_view text);

// A decimal real (optional sign, digits with an optional decimal point, an optional exponent, blanks
// around it) that is finite, and with `singlePrecision` within the float range.
StrictValue CheckReal(std::string_view text, bool singlePrecision);

// Exactly "true" or "false".
inline bool IsBoolean(std::string_view text) { return text == "true" || text == "false"; }

// "true" or "false".
inline const char* FormatBoolean(bool value) { return value ? "true" : "false"; }

// Escaped form of a byte string: printable ASCII other than " & ' < > \ passes; every other byte
// becomes \xHH with two upper-case hexadecimal digits. The empty string gives the empty string.
std::string encodeEscapedString(std::string_view bytes);

// Bytes of an escaped text, every decoded byte kept (zero bytes too). Throws std::runtime_error with
// "decodeEscapedString(): invalid source string" or "...: unrecognized escape sequence".
std::string decodeEscapedString(std::string_view text);

}  // namespace xmlio
