#include "xmlio/Charsets.h"

#include <iterator>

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

// The encodings decoded by the system's converter. Where an encoding has a Microsoft superset (the
// Japanese, Chinese and Korean ones), the superset decodes it: a Windows parser reads a document that
// names Shift_JIS with code page 932, so documents saved on Windows hold its extra characters. ISO-8859
// parts Windows has no code page for are decoded only where iconv is the converter.
constexpr Charset kCharsets[] = {
    {"windows-874", "CP874", 874},       {"windows-1250", "CP1250", 1250},   {"windows-1251", "CP1251", 1251},
    {"windows-1253", "CP1253", 1253},    {"windows-1254", "CP1254", 1254},   {"windows-1255", "CP1255", 1255},
    {"windows-1256", "CP1256", 1256},    {"windows-1257", "CP1257", 1257},   {"windows-1258", "CP1258", 1258},
    {"ISO-8859-2", "ISO-8859-2", 28592}, {"ISO-8859-3", "ISO-8859-3", 28593}, {"ISO-8859-4", "ISO-8859-4", 28594},
    {"ISO-8859-5", "ISO-8859-5", 28595}, {"ISO-8859-6", "ISO-8859-6", 28596}, {"ISO-8859-7", "ISO-8859-7", 28597},
    {"ISO-8859-8", "ISO-8859-8", 28598}, {"ISO-8859-9", "ISO-8859-9", 28599}, {"ISO-8859-10", "ISO-8859-10", 0},
    {"ISO-8859-11", "ISO-8859-11", 874}, {"ISO-8859-13", "ISO-8859-13", 28603}, {"ISO-8859-14", "ISO-8859-14", 0},
    {"ISO-8859-15", "ISO-8859-15", 28605}, {"ISO-8859-16", "ISO-8859-16", 0}, {"KOI8-R", "KOI8-R", 20866},
    {"KOI8-U", "KOI8-U", 21866},         {"IBM866", "CP866", 866},           {"Shift_JIS", "CP932", 932},
    {"EUC-JP", "EUC-JP", 20932},         {"GBK", "GBK", 936},                {"GB2312", "GBK", 936},
    {"GB18030", "GB18030", 54936},       {"Big5", "CP950", 950},             {"EUC-KR", "CP949", 949},
};

// Other names of the encodings above: IANA's aliases and the names Windows programs write.
struct Alias {
  const char* alias;
  const char* name;
};
constexpr Alias kAliases[] = {
    {"cp874", "windows-874"}, {"x-cp874", "windows-874"}, {"TIS-620", "windows-874"},
    {"cp1250", "windows-1250"}, {"x-cp1250", "windows-1250"}, {"cp1251", "windows-1251"}, {"x-cp1251", "windows-1251"},
    {"cp1253", "windows-1253"}, {"cp1254", "windows-1254"}, {"cp1255", "windows-1255"}, {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"}, {"cp1258", "windows-1258"},
    {"ISO_8859-2", "ISO-8859-2"}, {"ISO_8859-2:1987", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"}, {"latin2", "ISO-8859-2"},
    {"l2", "ISO-8859-2"}, {"csISOLatin2", "ISO-8859-2"}, {"ISO8859-2", "ISO-8859-2"},
    {"ISO_8859-3", "ISO-8859-3"}, {"ISO_8859-3:1988", "ISO-8859-3"}, {"iso-ir-109", "ISO-8859-3"}, {"latin3", "ISO-8859-3"},
    {"l3", "ISO-8859-3"}, {"csISOLatin3", "ISO-8859-3"},
    {"ISO_8859-4", "ISO-8859-4"}, {"ISO_8859-4:1988", "ISO-8859-4"}, {"iso-ir-110", "ISO-8859-4"}, {"latin4", "ISO-8859-4"},
    {"l4", "ISO-8859-4"}, {"csISOLatin4", "ISO-8859-4"},
    {"ISO_8859-5", "ISO-8859-5"}, {"ISO_8859-5:1988", "ISO-8859-5"}, {"iso-ir-144", "ISO-8859-5"}, {"cyrillic", "ISO-8859-5"},
    {"csISOLatinCyrillic", "ISO-8859-5"},
    {"ISO_8859-6", "ISO-8859-6"}, {"ISO_8859-6:1987", "ISO-8859-6"}, {"iso-ir-127", "ISO-8859-6"}, {"ECMA-114", "ISO-8859-6"},
    {"ASMO-708", "ISO-8859-6"}, {"arabic", "ISO-8859-6"}, {"csISOLatinArabic", "ISO-8859-6"},
    {"ISO_8859-7", "ISO-8859-7"}, {"ISO_8859-7:1987", "ISO-8859-7"}, {"iso-ir-126", "ISO-8859-7"}, {"ELOT_928", "ISO-8859-7"},
    {"ECMA-118", "ISO-8859-7"}, {"greek", "ISO-8859-7"}, {"greek8", "ISO-8859-7"}, {"csISOLatinGreek", "ISO-8859-7"},
    {"ISO_8859-8", "ISO-8859-8"}, {"ISO_8859-8:1988", "ISO-8859-8"}, {"iso-ir-138", "ISO-8859-8"}, {"hebrew", "ISO-8859-8"},
    {"csISOLatinHebrew", "ISO-8859-8"}, {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO_8859-9", "ISO-8859-9"}, {"ISO_8859-9:1989", "ISO-8859-9"}, {"iso-ir-148", "ISO-8859-9"}, {"latin5", "ISO-8859-9"},
    {"l5", "ISO-8859-9"}, {"csISOLatin5", "ISO-8859-9"},
    {"ISO_8859-10", "ISO-8859-10"}, {"iso-ir-157", "ISO-8859-10"}, {"latin6", "ISO-8859-10"}, {"l6", "ISO-8859-10"},
    {"csISOLatin6", "ISO-8859-10"},
    {"ISO_8859-13", "ISO-8859-13"}, {"latin7", "ISO-8859-13"},
    {"ISO_8859-14", "ISO-8859-14"}, {"iso-ir-199", "ISO-8859-14"}, {"latin8", "ISO-8859-14"}, {"l8", "ISO-8859-14"},
    {"iso-celtic", "ISO-8859-14"},
    {"ISO_8859-15", "ISO-8859-15"}, {"Latin-9", "ISO-8859-15"}, {"latin9", "ISO-8859-15"},
    {"ISO_8859-16", "ISO-8859-16"}, {"iso-ir-226", "ISO-8859-16"}, {"latin10", "ISO-8859-16"}, {"l10", "ISO-8859-16"},
    {"csKOI8R", "KOI8-R"},
    {"cp866", "IBM866"}, {"866", "IBM866"}, {"csIBM866", "IBM866"},
    {"Shift-JIS", "Shift_JIS"}, {"MS_Kanji", "Shift_JIS"}, {"csShiftJIS", "Shift_JIS"}, {"SJIS", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"}, {"Windows-31J", "Shift_JIS"}, {"csWindows31J", "Shift_JIS"}, {"cp932", "Shift_JIS"},
    {"x-ms-cp932", "Shift_JIS"},
    {"csEUCPkdFmtJapanese", "EUC-JP"}, {"Extended_UNIX_Code_Packed_Format_for_Japanese", "EUC-JP"}, {"x-euc-jp", "EUC-JP"},
    {"CP936", "GBK"}, {"MS936", "GBK"}, {"windows-936", "GBK"},
    {"csGB2312", "GB2312"}, {"EUC-CN", "GB2312"}, {"x-euc-cn", "GB2312"}, {"GB_2312-80", "GB2312"}, {"iso-ir-58", "GB2312"},
    {"chinese", "GB2312"}, {"csISO58GB231280", "GB2312"},
    {"csBig5", "Big5"}, {"Big-5", "Big5"}, {"cn-big5", "Big5"}, {"x-x-big5", "Big5"}, {"cp950", "Big5"},
    {"csEUCKR", "EUC-KR"}, {"KS_C_5601-1987", "EUC-KR"}, {"KS_C_5601-1989", "EUC-KR"}, {"KSC_5601", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"}, {"korean", "EUC-KR"}, {"csKSC56011987", "EUC-KR"}, {"cp949", "EUC-KR"},
    {"windows-949", "EUC-KR"}, {"UHC", "EUC-KR"},
};

// The encodings the XML layer decodes itself, and their aliases.
constexpr Alias kOwnNames[] = {
    {"UTF-8", "UTF-8"}, {"UTF8", "UTF-8"}, {"UTF-16", "UTF-16"}, {"UTF-16LE", "UTF-16LE"}, {"UTF-16BE", "UTF-16BE"},
    {"ISO-10646-UCS-2", "UTF-16"}, {"csUnicode", "UTF-16"}, {"UCS-2", "UTF-16"},
    {"ISO-8859-1", "ISO-8859-1"}, {"ISO_8859-1", "ISO-8859-1"}, {"ISO_8859-1:1987", "ISO-8859-1"},
    {"iso-ir-100", "ISO-8859-1"}, {"latin1", "ISO-8859-1"}, {"l1", "ISO-8859-1"}, {"IBM819", "ISO-8859-1"},
    {"CP819", "ISO-8859-1"}, {"csISOLatin1", "ISO-8859-1"}, {"ISO8859-1", "ISO-8859-1"},
    {"US-ASCII", "US-ASCII"}, {"ASCII", "US-ASCII"}, {"us", "US-ASCII"}, {"ANSI_X3.4-1968", "US-ASCII"},
    {"ANSI_X3.4-1986", "US-ASCII"}, {"iso-ir-6", "US-ASCII"}, {"ISO_646.irv:1991", "US-ASCII"}, {"ISO646-US", "US-ASCII"},
    {"IBM367", "US-ASCII"}, {"cp367", "US-ASCII"}, {"csASCII", "US-ASCII"},
    {"windows-1252", "windows-1252"}, {"cp1252", "windows-1252"}, {"x-cp1252", "windows-1252"},
};

}  // namespace

const Charset* FindCharset(std::string_view name) {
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
  for (const Alias& own : kOwnNames) {
    if (EqualsIgnoringCase(name, own.alias)) return own.name;
  }
  return {};
}

}  // namespace xmlio
