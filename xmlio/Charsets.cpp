#include "xmlio/Charsets.h"

#include <algorithm>
#include <iterator>

#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

#include "xmlio/CharsetTables.inc"

constexpr Charset SingleByte(const char* name, const uint16_t* high) {
  return {name, Structure::kSingleByte, high, nullptr, 0, nullptr, 0};
}

template <size_t N>
constexpr Charset MultiByte(const char* name, Structure structure, const CodeRange (&overrides)[N], const char* converter,
                            unsigned codePage) {
  return {name, structure, nullptr, overrides, N, converter, codePage};
}

// The single-byte encodings decode by their own tables on every system: the converters of glibc
// and of Windows (and Wine's older tables) disagree on a few bytes of most of them. The multi-byte
// ones decode by the system's converter, except for the sequences where the converters are known
// to part ways (undefined bytes, user-defined areas, sequences an old table reads wrongly), which
// their override tables settle. Where an encoding has a Microsoft superset (the Japanese, Chinese
// and Korean ones), the superset decodes it: a Windows parser reads a document that names Shift_JIS
// with code page 932, so documents saved on Windows hold its extra characters. GB18030 decodes its
// two-byte part as code page 936 does, with GB18030's own characters from its table.
constexpr Charset kCharsets[] = {
    SingleByte("US-ASCII", kUsAsciiHigh),
    SingleByte("windows-874", kWindows874High),
    SingleByte("windows-1250", kWindows1250High),
    SingleByte("windows-1251", kWindows1251High),
    SingleByte("windows-1252", kWindows1252High),
    SingleByte("windows-1253", kWindows1253High),
    SingleByte("windows-1254", kWindows1254High),
    SingleByte("windows-1255", kWindows1255High),
    SingleByte("windows-1256", kWindows1256High),
    SingleByte("windows-1257", kWindows1257High),
    SingleByte("windows-1258", kWindows1258High),
    SingleByte("ISO-8859-2", kIso88592High),
    SingleByte("ISO-8859-3", kIso88593High),
    SingleByte("ISO-8859-4", kIso88594High),
    SingleByte("ISO-8859-5", kIso88595High),
    SingleByte("ISO-8859-6", kIso88596High),
    SingleByte("ISO-8859-7", kIso88597High),
    SingleByte("ISO-8859-8", kIso88598High),
    SingleByte("ISO-8859-9", kIso88599High),
    SingleByte("ISO-8859-10", kIso885910High),
    SingleByte("ISO-8859-11", kIso885911High),
    SingleByte("ISO-8859-13", kIso885913High),
    SingleByte("ISO-8859-14", kIso885914High),
    SingleByte("ISO-8859-15", kIso885915High),
    SingleByte("ISO-8859-16", kIso885916High),
    SingleByte("KOI8-R", kKoi8RHigh),
    SingleByte("KOI8-U", kKoi8UHigh),
    SingleByte("IBM866", kIbm866High),
    MultiByte("Shift_JIS", Structure::kShiftJis, kShiftJisOverrides, "CP932", 932),
    MultiByte("EUC-JP", Structure::kEucJp, kEucJpOverrides, "EUC-JP", 20932),
    MultiByte("GBK", Structure::kDoubleByte, kGbkOverrides, "GBK", 936),
    MultiByte("GB2312", Structure::kDoubleByte, kGbkOverrides, "GBK", 936),
    MultiByte("GB18030", Structure::kGb18030, kGb18030Overrides, "GBK", 936),
    MultiByte("Big5", Structure::kDoubleByte, kBig5Overrides, "CP950", 950),
    MultiByte("EUC-KR", Structure::kDoubleByte, kEucKrOverrides, "CP949", 949),
};

// Other names of the encodings above: IANA's aliases and the names Windows programs write. Only
// names an XML declaration can hold are listed (a letter, then letters, digits, ".", "_" and "-").
struct Alias {
  const char* alias;
  const char* name;
};
constexpr Alias kAliases[] = {
    {"ASCII", "US-ASCII"}, {"us", "US-ASCII"}, {"ANSI_X3.4-1968", "US-ASCII"}, {"ANSI_X3.4-1986", "US-ASCII"},
    {"iso-ir-6", "US-ASCII"}, {"ISO646-US", "US-ASCII"}, {"IBM367", "US-ASCII"}, {"cp367", "US-ASCII"},
    {"csASCII", "US-ASCII"},
    {"cp874", "windows-874"}, {"x-cp874", "windows-874"}, {"cswindows874", "windows-874"}, {"TIS-620", "windows-874"},
    {"cp1250", "windows-1250"}, {"x-cp1250", "windows-1250"}, {"cswindows1250", "windows-1250"},
    {"cp1251", "windows-1251"}, {"x-cp1251", "windows-1251"}, {"cswindows1251", "windows-1251"},
    {"cp1252", "windows-1252"}, {"x-cp1252", "windows-1252"}, {"cswindows1252", "windows-1252"},
    {"cp1253", "windows-1253"}, {"x-cp1253", "windows-1253"}, {"cswindows1253", "windows-1253"},
    {"cp1254", "windows-1254"}, {"x-cp1254", "windows-1254"}, {"cswindows1254", "windows-1254"},
    {"cp1255", "windows-1255"}, {"x-cp1255", "windows-1255"}, {"cswindows1255", "windows-1255"},
    {"cp1256", "windows-1256"}, {"x-cp1256", "windows-1256"}, {"cswindows1256", "windows-1256"},
    {"cp1257", "windows-1257"}, {"x-cp1257", "windows-1257"}, {"cswindows1257", "windows-1257"},
    {"cp1258", "windows-1258"}, {"x-cp1258", "windows-1258"}, {"cswindows1258", "windows-1258"},
    {"ISO_8859-2", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"}, {"latin2", "ISO-8859-2"}, {"l2", "ISO-8859-2"},
    {"csISOLatin2", "ISO-8859-2"},
    {"ISO_8859-3", "ISO-8859-3"}, {"iso-ir-109", "ISO-8859-3"}, {"latin3", "ISO-8859-3"}, {"l3", "ISO-8859-3"},
    {"csISOLatin3", "ISO-8859-3"},
    {"ISO_8859-4", "ISO-8859-4"}, {"iso-ir-110", "ISO-8859-4"}, {"latin4", "ISO-8859-4"}, {"l4", "ISO-8859-4"},
    {"csISOLatin4", "ISO-8859-4"},
    {"ISO_8859-5", "ISO-8859-5"}, {"iso-ir-144", "ISO-8859-5"}, {"cyrillic", "ISO-8859-5"},
    {"csISOLatinCyrillic", "ISO-8859-5"},
    {"ISO_8859-6", "ISO-8859-6"}, {"iso-ir-127", "ISO-8859-6"}, {"ECMA-114", "ISO-8859-6"}, {"ASMO-708", "ISO-8859-6"},
    {"arabic", "ISO-8859-6"}, {"csISOLatinArabic", "ISO-8859-6"},
    {"ISO_8859-7", "ISO-8859-7"}, {"iso-ir-126", "ISO-8859-7"}, {"ELOT_928", "ISO-8859-7"}, {"ECMA-118", "ISO-8859-7"},
    {"greek", "ISO-8859-7"}, {"greek8", "ISO-8859-7"}, {"csISOLatinGreek", "ISO-8859-7"},
    {"ISO_8859-8", "ISO-8859-8"}, {"iso-ir-138", "ISO-8859-8"}, {"hebrew", "ISO-8859-8"},
    {"csISOLatinHebrew", "ISO-8859-8"}, {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO_8859-9", "ISO-8859-9"}, {"iso-ir-148", "ISO-8859-9"}, {"latin5", "ISO-8859-9"}, {"l5", "ISO-8859-9"},
    {"csISOLatin5", "ISO-8859-9"},
    {"ISO_8859-10", "ISO-8859-10"}, {"iso-ir-157", "ISO-8859-10"}, {"latin6", "ISO-8859-10"}, {"l6", "ISO-8859-10"},
    {"csISOLatin6", "ISO-8859-10"},
    {"ISO_8859-11", "ISO-8859-11"},
    {"ISO_8859-13", "ISO-8859-13"}, {"latin7", "ISO-8859-13"}, {"csISO885913", "ISO-8859-13"},
    {"ISO_8859-14", "ISO-8859-14"}, {"iso-ir-199", "ISO-8859-14"}, {"latin8", "ISO-8859-14"}, {"l8", "ISO-8859-14"},
    {"iso-celtic", "ISO-8859-14"}, {"csISO885914", "ISO-8859-14"},
    {"ISO_8859-15", "ISO-8859-15"}, {"Latin-9", "ISO-8859-15"}, {"latin9", "ISO-8859-15"},
    {"csISO885915", "ISO-8859-15"},
    {"ISO_8859-16", "ISO-8859-16"}, {"iso-ir-226", "ISO-8859-16"}, {"latin10", "ISO-8859-16"}, {"l10", "ISO-8859-16"},
    {"csISO885916", "ISO-8859-16"},
    {"csKOI8R", "KOI8-R"}, {"koi8r", "KOI8-R"}, {"csKOI8U", "KOI8-U"}, {"koi8u", "KOI8-U"},
    {"cp866", "IBM866"}, {"ibm-866", "IBM866"}, {"csIBM866", "IBM866"},
    {"Shift-JIS", "Shift_JIS"}, {"MS_Kanji", "Shift_JIS"}, {"csShiftJIS", "Shift_JIS"}, {"SJIS", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"}, {"Windows-31J", "Shift_JIS"}, {"csWindows31J", "Shift_JIS"}, {"cp932", "Shift_JIS"},
    {"MS932", "Shift_JIS"}, {"x-ms-cp932", "Shift_JIS"},
    {"csEUCPkdFmtJapanese", "EUC-JP"}, {"Extended_UNIX_Code_Packed_Format_for_Japanese", "EUC-JP"}, {"x-euc-jp", "EUC-JP"},
    {"EUCJP", "EUC-JP"}, {"ujis", "EUC-JP"},
    {"CP936", "GBK"}, {"MS936", "GBK"}, {"windows-936", "GBK"}, {"x-gbk", "GBK"}, {"csGBK", "GBK"},
    {"csGB2312", "GB2312"}, {"EUC-CN", "GB2312"}, {"x-euc-cn", "GB2312"}, {"GB_2312-80", "GB2312"}, {"iso-ir-58", "GB2312"},
    {"chinese", "GB2312"}, {"csISO58GB231280", "GB2312"},
    {"csGB18030", "GB18030"},
    {"csBig5", "Big5"}, {"Big-5", "Big5"}, {"cn-big5", "Big5"}, {"x-x-big5", "Big5"}, {"cp950", "Big5"},
    {"csEUCKR", "EUC-KR"}, {"euckr", "EUC-KR"}, {"KS_C_5601-1987", "EUC-KR"}, {"KS_C_5601-1989", "EUC-KR"},
    {"ks_c_5601", "EUC-KR"}, {"KSC_5601", "EUC-KR"}, {"iso-ir-149", "EUC-KR"}, {"korean", "EUC-KR"},
    {"csKSC56011987", "EUC-KR"}, {"cp949", "EUC-KR"}, {"windows-949", "EUC-KR"}, {"UHC", "EUC-KR"},
};

// The encodings the XML layer decodes itself, and their aliases.
constexpr Alias kOwnNames[] = {
    {"UTF-8", "UTF-8"}, {"UTF8", "UTF-8"}, {"csUTF8", "UTF-8"}, {"unicode-1-1-utf-8", "UTF-8"},
    {"UTF-16", "UTF-16"}, {"UTF-16LE", "UTF-16LE"}, {"UTF-16BE", "UTF-16BE"},
    {"ISO-10646-UCS-2", "UTF-16"}, {"csUnicode", "UTF-16"}, {"UCS-2", "UTF-16"},
    {"ISO-8859-1", "ISO-8859-1"}, {"ISO_8859-1", "ISO-8859-1"}, {"iso-ir-100", "ISO-8859-1"}, {"latin1", "ISO-8859-1"},
    {"l1", "ISO-8859-1"}, {"IBM819", "ISO-8859-1"}, {"CP819", "ISO-8859-1"}, {"csISOLatin1", "ISO-8859-1"},
};

// "ISO8859-N" and "ISO8859_N", the names Java and many Windows programs give the ISO-8859 parts: the
// canonical "ISO-8859-N", or "" for another name.
std::string IsoPartName(std::string_view name) {
  if (name.size() < 9 || !EqualsIgnoringCase(name.substr(0, 7), "ISO8859") || (name[7] != '-' && name[7] != '_')) return {};
  const std::string_view part = name.substr(8);
  if (part.size() > 2 || part[0] == '0') return {};
  for (const char c : part) {
    if (c < '0' || c > '9') return {};
  }
  return "ISO-8859-" + std::string(part);
}

// The override of the sequence `key` (a single byte, or lead * 256 + trail), or nullptr.
const CodeRange* FindOverride(const Charset& charset, unsigned key) {
  const CodeRange* end = charset.overrides + charset.overrideCount;
  const CodeRange* found =
      std::lower_bound(charset.overrides, end, key, [](const CodeRange& range, unsigned k) { return range.last < k; });
  return found != end && found->first <= key ? found : nullptr;
}

// The bytes in the character that starts at `b` (a byte from 0x80 up), by the encoding's structure;
// 0 for a sequence that is refused whatever follows (EUC-JP's three-byte and GB18030's four-byte ones).
size_t SequenceLength(Structure structure, const unsigned char* b, size_t left) {
  const unsigned lead = b[0];
  switch (structure) {
    case Structure::kShiftJis:
      return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    case Structure::kEucJp:
      if (lead == 0x8F) return 0;
      return lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE) ? 2 : 1;
    case Structure::kGb18030:
      if (lead >= 0x81 && lead <= 0xFE && left > 1 && b[1] >= 0x30 && b[1] <= 0x39) return 0;
      return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    case Structure::kDoubleByte:
      return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    case Structure::kSingleByte:
      break;
  }
  return 1;
}

Decoding DecodeSingleByte(const Charset& charset, const unsigned char* b, size_t size, std::string& out, size_t& invalidAt) {
  out.reserve(out.size() + size + size / 2);
  for (size_t i = 0; i < size; ++i) {
    if (b[i] < 0x80) {
      out += static_cast<char>(b[i]);
      continue;
    }
    const uint16_t code = charset.high[b[i] - 0x80];
    if (code == kRefusedCode) {
      invalidAt = i;
      return Decoding::kInvalid;
    }
    AppendUtf8(code, out);
  }
  return Decoding::kDecoded;
}

// The system's converter decodes the runs between the sequences the override table decides.
Decoding DecodeMultiByte(const Charset& charset, const char* bytes, size_t size, std::string& out, size_t& invalidAt) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  SystemDecoder system(charset);
  size_t run = 0;  // where the bytes left to the system's converter start
  const auto flush = [&](size_t end) {
    if (end == run) return Decoding::kDecoded;
    size_t at = 0;
    const Decoding result = system.Decode(bytes + run, end - run, out, at);
    if (result == Decoding::kInvalid) invalidAt = run + at;
    return result;
  };
  for (size_t i = 0; i < size;) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t length = SequenceLength(charset.structure, b + i, size - i);
    // A sequence refused whatever it holds, or cut off by the end of the input.
    if (length == 0 || length > size - i) {
      const Decoding before = flush(i);
      if (before != Decoding::kDecoded) return before;
      invalidAt = i;
      return Decoding::kInvalid;
    }
    const unsigned key = length == 1 ? b[i] : (b[i] << 8) | b[i + 1];
    const CodeRange* override = FindOverride(charset, key);
    if (override) {
      const Decoding before = flush(i);
      if (before != Decoding::kDecoded) return before;
      if (override->code == kRefusedCode) {
        invalidAt = i;
        return Decoding::kInvalid;
      }
      AppendUtf8(static_cast<char32_t>(override->code + (key - override->first)), out);
      run = i + length;
    }
    i += length;
  }
  return flush(size);
}

}  // namespace

const Charset* FindCharset(std::string_view name) {
  const std::string isoPart = IsoPartName(name);
  if (!isoPart.empty()) name = isoPart;
  for (const Alias& alias : kAliases) {
    if (EqualsIgnoringCase(name, alias.alias)) {
      name = alias.name;
      break;
    }
  }
  for (const Charset& charset : kCharsets) {
    if (EqualsIgnoringCase(name, charset.name)) return &charset;
  }
  return nullptr;
}

std::string_view CanonicalCharsetName(std::string_view name) {
  if (IsoPartName(name) == "ISO-8859-1") return "ISO-8859-1";
  for (const Alias& own : kOwnNames) {
    if (EqualsIgnoringCase(name, own.alias)) return own.name;
  }
  return {};
}


const Charset* AllCharsets(size_t& count) {
  count = std::size(kCharsets);
  return kCharsets;
}

Decoding DecodeToUtf8(const Charset& charset, const char* bytes, size_t size, std::string& out, size_t& invalidAt) {
  if (charset.structure == Structure::kSingleByte) {
    return DecodeSingleByte(charset, reinterpret_cast<const unsigned char*>(bytes), size, out, invalidAt);
  }
  return DecodeMultiByte(charset, bytes, size, out, invalidAt);
}

}  // namespace xmlio
