// The text forms of integers, reals, booleans and escaped byte strings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "xmlio/Values.h"

namespace {

using xmlio::decodeEscapedString;
using xmlio::encodeEscapedString;

// Compares the conversions of xmlio with hand-written tables and with the C library, which serves
// as the reference. ReferenceInteger, strtod and Printf supply the expected results, and SameReal
// decides when two reals count as the same. strtod and snprintf follow the process locale, so
// those comparisons need a decimal point to be in force. CommaLocale changes the locale for a
// single test and puts it back in its destructor. The escaped strings are tested in both
// directions, with DecodeError turning a thrown error into a value that the tables can compare.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// atoi as the 64-bit C library does it, but clamped to 32 bits instead of truncated.
int32_t ReferenceInteger(const std::string& text) {
  // strtoll already stops at the 64-bit limits, so a text of 26 nines arrives here as the largest
  // long long and the clamp below still gives kMax. A text without leading digits gives 0.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > kMax) return kMax;
  if (value < kMin) return kMin;
  return static_cast<int32_t>(value);
}

TEST(ParseInteger, ReadsLikeAtoiAndSaturates) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Base 10 without a prefix makes "0x1A" stop at the x and read 0. Only one sign is taken, with a
  // digit directly after it, so "+-3" and "- 3" read 0 as well.
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  42", 42},
      {"\t\n\v\f\r-7", -7},
      {"+5", 5},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"007", 7},
      {"12.9", 12},
      {"0x1A", 0},
      {"1e5", 1},
      {" 3 4", 3},
      {"\xC2\xA0" "5", 0},  // a no-break space is no blank
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"4294967296", kMax},  // 64-bit atoi would truncate this to 0
      {"4294967297", kMax},
      {"99999999999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"-4294967296", kMin},
      {"-99999999999999999999999999", kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlio::ParseInteger(c.text), c.expected) << '"' << c.text << '"';
    // The second comparison checks the table itself: a wrong expected value would disagree with
    // the reference.
    EXPECT_EQ(xmlio::ParseInteger(c.text), ReferenceInteger(c.text)) << '"' << c.text << '"';
  }
}

TEST(ParseInteger, StopsAtTheEndOfTheView) {
  // The text is a view: digits after its end must not be read.
  const std::string text = "1234";
  // The view ends after "12", but '3' and '4' follow it in memory, so a parser that ran on to the
  // terminating zero would return 1234.
  EXPECT_EQ(xmlio::ParseInteger(std::string_view(text).substr(0, 2)), 12);
}

bool SameReal(double a, double b) {
  // NaN compares unequal even to itself, so it has to be settled before the == below. The sign of
  // a NaN is ignored.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // 0.0 == -0.0 holds, so the sign bit is what tells "-0" from "0".
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(ParseReal, ReadsLikeAtofInTheCLocale) {
  // 300 hexadecimal f digits come to nearly 2^1200, and p-1 only halves that, so the value
  // overflows to infinity.
  const std::string longHex = "0x" + std::string(300, 'f') + "p-1";
  const std::string manyDigits = "1" + std::string(400, '0');
  const std::string tinyDigits = "0." + std::string(400, '0') + "1";
  // The digits alone mean 1e-401, which underflows to zero, yet the exponent 402 brings the value
  // back to 10. Digits and exponent must be combined before deciding on underflow.
  const std::string scaledBack = "0." + std::string(400, '0') + "1e402";
  // Several texts sit at rounding limits. 0x1p-1075 is exactly half the smallest denormal and
  // rounds to even, to 0. 2e-324 lies below that half and gives 0, while 2.5e-324 lies above it
  // and gives 4.9e-324.
  const std::vector<std::string> texts = {
      "0", "1.5", "  -2.5", "+.5", "5.", ".", "-", "+", "1e3", "1e", "1e+", "1.5e-3x", "-0", "-0.0",
      "0x1p4", "0x1.8p1", "0X10", "0x", "-0x", "0xg", "0x1p", "0x.8", "-0x1P-2", "0x1p1024", "0x1p-1075",
      "0x1p-1074", "0x0.0000000000001p-1022", longHex, "inf", "-INF", "Infinity", "infinit", "nan", "-nan",
      "NaN(123)", "nanx", "1e308", "1.7976931348623157e308", "1.8e308", "1e400", "-1e400", "1e-400", "-1e-400",
      "1e-310", "4.9e-324", "2e-324", "2.5e-324", "1e5000000000000000000000", "1e-5000000000000000000000",
      manyDigits, tinyDigits, scaledBack, "abc", "", "+-1", "--1", "1,5", " \t\n1.25", "\xC2\xA0" "1",
      "0.1", "123456789012345678901234567890", "3.4028235e38", "1e39",
  };
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double actual = xmlio::ParseReal(text);
    // The message quotes only the first 40 characters, because some of the texts are hundreds of
    // digits long.
    EXPECT_TRUE(SameReal(actual, expected)) << '"' << text.substr(0, 40) << "\" gave " << actual << ", atof " << expected;
  }
}

TEST(ParseBoolean, OnlyTheExactTextTrueIsTrue) {
  EXPECT_TRUE(xmlio::ParseBoolean("true"));
  // Neither case folding nor trimming takes place, and "1" and "yes" are as false as the empty
  // text.
  for (const char* text : {"True", "TRUE", "1", " true", "true ", "", "yes", "false", "truex"}) {
    EXPECT_FALSE(xmlio::ParseBoolean(text)) << '"' << text << '"';
  }
  // EXPECT_STREQ compares the characters; comparing the pointers would depend on where the
  // literals are stored.
  EXPECT_STREQ(xmlio::FormatBoolean(true), "true");
  EXPECT_STREQ(xmlio::FormatBoolean(false), "false");
}

TEST(NarrowToFloat, SaturatesFiniteValuesAndKeepsInfinitiesAndNan) {
  struct Case {
    double value;
    float expected;
  };
  // Converting a finite double beyond the float range with a plain cast is undefined, so 1e39 has
  // to be clamped to FLT_MAX first. Values too small for a float become zero and keep their sign:
  // -1e-50 gives -0.0f.
  const Case cases[] = {
      {0.0, 0.0f},
      {-0.0, -0.0f},
      {1.5, 1.5f},
      {-2.25, -2.25f},
      {static_cast<double>(FLT_MAX), FLT_MAX},
      {3.4028235e38, FLT_MAX},
      {1e39, FLT_MAX},
      {-1e39, -FLT_MAX},
      {DBL_MAX, FLT_MAX},
      {-DBL_MAX, -FLT_MAX},
      {1e-50, 0.0f},
      {-1e-50, -0.0f},
      {kInf, std::numeric_limits<float>::infinity()},
      {-kInf, -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    const float actual = xmlio::NarrowToFloat(c.value);
    EXPECT_EQ(actual, c.expected) << c.value;
    // EXPECT_EQ accepts 0.0f for -0.0f, so the sign needs its own check.
    EXPECT_EQ(std::signbit(actual), std::signbit(c.expected)) << c.value;
  }
  // NaN stands outside the table because the equality check there could never pass for it.
  EXPECT_TRUE(std::isnan(xmlio::NarrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}

TEST(TruncateToInteger, TruncatesTowardZeroAndSaturates) {
  struct Case {
    double value;
    int32_t expected;
  };
  // A cast to int32_t is undefined once the truncated value no longer fits, and for NaN.
  // 2147483647.9 still truncates to kMax and -2147483648.9 to kMin; 2147483648.0 and -2147483649.0
  // are where saturation has to take over. NaN of either sign gives 0.
  const Case cases[] = {
      {0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {2147483647.0, kMax},
      {2147483647.9, kMax},
      {2147483648.0, kMax},
      {1e300, kMax},
      {kInf, kMax},
      {-2147483648.0, kMin},
      {-2147483648.9, kMin},
      {-2147483649.0, kMin},
      {-1e300, kMin},
      {-kInf, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlio::TruncateToInteger(c.value), c.expected) << c.value;
}

TEST(FormatInteger, IsPlainDecimal) {
  struct Case {
    int64_t value;
    const char* expected;
  };
  // The 64-bit minimum has no positive counterpart in int64_t, so a formatter that simply negated
  // the value would overflow on it.
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {-1, "-1"},
                        {305, "305"},
                        {kMax, "2147483647"},
                        {kMin, "-2147483648"},
                        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(xmlio::FormatInteger(c.value), c.expected);
}

std::string Printf(double value, int precision) {
  // The first call writes nothing and only returns the length without the terminating zero. For
  // 1.5 with three decimals that is 5, so the buffer gets 6 characters and the last one is popped
  // after the second call.
  const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", precision, value);
  text.pop_back();
  return text;
}

TEST(FormatReal, MatchesPrintfWithThreeDecimals) {
  EXPECT_EQ(xmlio::FormatReal(0.0005), "0.001");
  // A negative value that rounds to zero keeps its minus sign, as printf does it.
  EXPECT_EQ(xmlio::FormatReal(-0.0001), "-0.000");
  EXPECT_EQ(xmlio::FormatReal(305), "305.000");
  EXPECT_EQ(xmlio::FormatReal(-2.5), "-2.500");

  std::vector<double> values = {0.0,      -0.0,     0.0005,    -0.0005,  0.0015,     0.0025,      1.0005,
                                2.675,    -2.675,   1e15,      1e20,     123456.789, 1.0 / 3.0,   DBL_MIN,
                                DBL_MAX,  -DBL_MAX, FLT_MAX,   4.9e-324, kInf,       -kInf,       0.1f,
                                1.5f,     999.9995, -999.9995, 0.9995,   1e-3,       4503599627370495.5};
  // A spread over the whole range of magnitudes, from a fixed seed.
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 3000; ++i) {
    // Unsigned arithmetic wraps on overflow, so the sequence of states is the same on every run.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The upper 53 bits divided by 2^53 give a mantissa from 0 up to but not including 1, exactly
    // representable as a double. The exponent then ranges from -20 to 19, and the lowest bit picks
    // the sign.
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    const int exponent = static_cast<int>((state >> 3) % 40) - 20;
    values.push_back((state & 1 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent));
  }
  // Values at and next to the ties of three decimals, where scaling by 1000 could round wrongly.
  for (int64_t k = -40000; k <= 40000; k += 7) {
    // Odd k falls halfway between two thousandths: k = 5 gives 0.0025. Binary can't hold that
    // exactly, so the right rounding depends on the side on which the stored double lies, and the
    // two neighbours test both sides.
    const double tie = static_cast<double>(k) / 2000.0;
    // Sixteenths are exact in binary and produce true ties: k = 5 gives 0.3125, which rounds to
    // the even 0.312. The factor 12345.0625 gives such ties at larger magnitudes, here 61725.3125.
    values.insert(values.end(), {tie, std::nextafter(tie, 1e300), std::nextafter(tie, -1e300), static_cast<double>(k) / 16.0,
                                 static_cast<double>(k) * 12345.0625, static_cast<float>(tie)});
  }
  for (const double value : values) {
    EXPECT_EQ(xmlio::FormatReal(value), Printf(value, 3)) << value;
  }
  // printf treats a negative precision as if none were given and writes six decimals, so -1 has to
  // do the same. Precision 0 turns 0.5, 1.5 and 2.5 into exact ties, which go to 0, 2 and 2.
  for (int precision : {-1, 0, 1, 6, 17}) {
    for (const double value : {0.5, 1.5, 2.5, -0.05, 123.456789, 1e-7}) {
      EXPECT_EQ(xmlio::FormatReal(value, precision), Printf(value, precision)) << value << " with " << precision;
    }
  }
}

TEST(FormatReal, NanAndHugePrecisionAreDefined) {
  const std::string nan = xmlio::FormatReal(std::numeric_limits<double>::quiet_NaN());
  // The spelling of NaN differs between C libraries, so the expected text comes from printf and
  // not from a literal.
  EXPECT_EQ(nan, Printf(std::numeric_limits<double>::quiet_NaN(), 3));
  // More digits than any fixed buffer: the exact decimal expansion, as printf gives it.
  EXPECT_EQ(xmlio::FormatReal(DBL_MAX, 450), Printf(DBL_MAX, 450));
  // The first nonzero digit is the 324th decimal, so this fails if the expansion is cut off early.
  EXPECT_EQ(xmlio::FormatReal(4.9e-324, 400), Printf(4.9e-324, 400));
}

// Switches to a locale whose decimal separator is a comma for the life of the object, if the
// machine has one.
class CommaLocale {
 public:
  CommaLocale() {
    // A null locale only queries. The returned string may be overwritten by the next setlocale
    // call, so it is copied into saved_ before the loop.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                             "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}) {
      // A name that exists may still use another separator, so the decimal point itself is checked
      // before the locale is accepted.
      if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        active_ = name;
        return;
      }
    }
    // A candidate that could be set but had no comma is still in force here. It has to be undone,
    // and active_ stays empty to report that nothing was found.
    std::setlocale(LC_ALL, saved_.c_str());
  }
  // The locale belongs to the whole process, so it has to be restored however the test ends, or
  // the later comparisons with strtod and printf would run with a comma.
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  const std::optional<std::string>& Active() const { return active_; }

 private:
  std::string saved_;
  std::optional<std::string> active_;
};

TEST(Values, IgnoreTheProcessLocale) {
  CommaLocale locale;
  // The skip returns from the test, and the destructor of locale still runs.
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  EXPECT_EQ(xmlio::ParseReal("1.5"), 1.5);
  // A parser that followed the locale would read 1.5 here and stop at the point in the line above.
  EXPECT_EQ(xmlio::ParseReal("1,5"), 1.0);
  EXPECT_EQ(xmlio::ParseReal("0x1.8p1"), 3.0);
  EXPECT_EQ(xmlio::FormatReal(-2.5), "-2.500");
  // Also shows that no thousands separators are inserted.
  EXPECT_EQ(xmlio::FormatReal(1234567.0), "1234567.000");
  EXPECT_EQ(xmlio::ParseInteger("1234"), 1234);
  EXPECT_EQ(xmlio::FormatInteger(-1234567), "-1234567");
}

TEST(EscapedString, EncodesEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string input(1, static_cast<char>(byte));
    // strchr finds the terminating zero when asked for byte 0, but the range check has already
    // ruled that byte out.
    const bool plain = byte >= 0x20 && byte <= 0x7E && !std::strchr("\"&'<>\\", byte);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    EXPECT_EQ(encodeEscapedString(input), plain ? input : std::string(escaped)) << "byte " << byte;
  }
  EXPECT_EQ(encodeEscapedString(std::string("\x1BR\r")), "\\x1BR\\x0D");
  EXPECT_EQ(encodeEscapedString("a\\b"), "a\\x5Cb");
  // The length is given explicitly because a zero byte would otherwise end the string before the
  // E.
  EXPECT_EQ(encodeEscapedString(std::string("\0E", 2)), "\\x00E");
  EXPECT_EQ(encodeEscapedString(""), "");
}

TEST(EscapedString, RoundTripsAllByteValues) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string encoded = encodeEscapedString(all);
  size_t escapedCount = 0;
  for (int byte = 0; byte < 256; ++byte) escapedCount += byte < 0x20 || byte > 0x7E || std::strchr("\"&'<>\\", byte);
  // An escape takes four characters for one byte, so it adds three. 32 control bytes, 129 bytes
  // above 0x7E and the six special characters make 167 escapes, and 256 bytes become 757.
  EXPECT_EQ(encoded.size(), all.size() + 3 * escapedCount);
  EXPECT_EQ(decodeEscapedString(encoded), all);
}

// The message of the error decoding `text` raises, or nullopt with the decoded bytes in `out`.
std::optional<std::string> DecodeError(const std::string& text, std::string* out = nullptr) {
  try {
    const std::string bytes = decodeEscapedString(text);
    // The caller's string is written only after decoding has succeeded, so a failure leaves it
    // unchanged.
    if (out) *out = bytes;
    return std::nullopt;
  } catch (const std::runtime_error& error) {
    return std::string(error.what());
  }
}

TEST(EscapedString, DecodesAsTheCLibraryReadsHexPairs) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Exactly two characters after \x form the pair, and they are read as strtol would read them,
  // with a leading blank or sign allowed. "-1" gives -1, whose low 8 bits are 0xFF.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\\x1BE", "\x1B" "E"},
      {"\\x41\\x42", "AB"},
      {"\\x00A", std::string("\0A", 2)},  // zero bytes are kept
      {"A\\x00\\x00", std::string("A\0\0", 3)},
      {"\\xff", "\xFF"},
      {"\\xFf", "\xFF"},
      {"\\xG1", std::string(1, '\0')},  // not hexadecimal: 0
      {"\\x1G", "\x01"},                // its leading digit
      {"\\x 5", "\x05"},                // a blank may lead
      {"\\x-1", "\xFF"},                // -1, low 8 bits
      {"\\x+F", "\x0F"},
      {"\\x0x", std::string(1, '\0')},
      {"\\x  ", std::string(1, '\0')},
      {"\\x\\x41", std::string("\0" "41", 3)},  // the pair "\x" reads 0, decoding goes on after it
      {"<&>", "<&>"},                           // already unescaped by the XML layer
  };
  for (const Case& c : cases) {
    std::string out;
    const auto error = DecodeError(c.text, &out);
    // The streamed part is evaluated only when the assertion fails, so *error is never read from
    // an empty optional.
    ASSERT_FALSE(error) << c.text << ": " << *error;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(EscapedString, RejectsBrokenEscapesWithTheirMessages) {
  const std::string invalid = "decodeEscapedString(): invalid source string";
  const std::string unrecognized = "decodeEscapedString(): unrecognized escape sequence";
  struct Case {
    const char* text;
    // Refers to one of the two strings above, which outlive the table.
    const std::string& message;
  };
  // An escape cut short by the end of the text is invalid, whether the x or a digit is missing.
  // Any character other than a lower-case x after the backslash is unrecognized, including a
  // second backslash: a literal one has to be written as \x5C.
  const Case cases[] = {
      {"\\", invalid},       {"abc\\", invalid},     {"\\x", invalid},       {"\\x4", invalid},
      {"ab\\x4", invalid},   {"\\n", unrecognized},  {"\\X41", unrecognized}, {"\\\\", unrecognized},
      {"ok\\q", unrecognized},
  };
  for (const Case& c : cases) {
    const auto error = DecodeError(c.text);
    // Ends the test if nothing was thrown, since the next line dereferences the optional.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(*error, c.message) << c.text;
  }
}

}  // namespace
