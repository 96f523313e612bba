// The 8-bit and East Asian encodings: each decodes exactly as the committed table of cases says
// (the Windows build is held to the same table under Wine), their names and aliases are found, and a
// document in them reads, or is refused naming the encoding, at the place of the first bad byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "xmlio/CharsetConformance.h"
#include "xmlio/Charsets.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"

namespace {

using testing::HasSubstr;

std::vector<std::string> CharsetNames() {
  size_t count = 0;
  const xmlio::Charset* charsets = xmlio::AllCharsets(count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(charsets[i].name);
  return names;
}

class CharsetTable : public testing::TestWithParam<std::string> {};

TEST_P(CharsetTable, DecodesEveryCaseAsTheTableSays) {
  const std::string path = std::string(DURAVIX_SOURCE_DIR) + "/tests/xmlio/charsets/" + GetParam() + ".txt";
  const charsettest::Result result = charsettest::CheckTable(path, GetParam());
  EXPECT_GE(result.cases, 128u) << path;
  for (const std::string& mismatch : result.mismatches) ADD_FAILURE() << mismatch;
}

INSTANTIATE_TEST_SUITE_P(Charsets, CharsetTable, testing::ValuesIn(CharsetNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           std::string name;
                           for (const char c : param.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(Charsets, FindsTheNamesWindowsProgramsWrite) {
  const struct {
    const char* name;
    const char* charset;
  } cases[] = {
      {"EUCJP", "EUC-JP"},          {"eucJP", "EUC-JP"},          {"ujis", "EUC-JP"},
      {"MS932", "Shift_JIS"},       {"cswindows1251", "windows-1251"}, {"CSWINDOWS1252", "windows-1252"},
      {"cswindows874", "windows-874"}, {"ISO8859_2", "ISO-8859-2"}, {"iso8859-5", "ISO-8859-5"},
      {"ISO8859-15", "ISO-8859-15"}, {"csISO885913", "ISO-8859-13"}, {"csISO885915", "ISO-8859-15"},
      {"csiso885916", "ISO-8859-16"}, {"x-cp1253", "windows-1253"}, {"X-CP1257", "windows-1257"},
      {"x-cp1250", "windows-1250"}, {"x-cp1251", "windows-1251"}, {"x-gbk", "GBK"},
      {"csGBK", "GBK"},             {"csGB18030", "GB18030"},     {"koi8r", "KOI8-R"},
      {"csKOI8U", "KOI8-U"},        {"ks_c_5601", "EUC-KR"},      {"euckr", "EUC-KR"},
      {"ibm-866", "IBM866"},        {"cp866", "IBM866"},          {"us-ascii", "US-ASCII"},
      {"cp1252", "windows-1252"},   {"ISO_8859-2", "ISO-8859-2"}, {"iso8859_11", "ISO-8859-11"},
  };
  for (const auto& c : cases) {
    const xmlio::Charset* found = xmlio::FindCharset(c.name);
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_STREQ(found->name, c.charset) << c.name;
  }
  for (const char* utf8 : {"csUTF8", "unicode-1-1-utf-8", "UTF8"}) EXPECT_EQ(xmlio::CanonicalCharsetName(utf8), "UTF-8") << utf8;
  EXPECT_EQ(xmlio::CanonicalCharsetName("ISO8859_1"), "ISO-8859-1");
  for (const char* unknown : {"ISO8859-12", "ISO8859-", "ISO8859-02", "ISO8859-100", "x-cp1252x", "ISO-8859-1", ""}) {
    EXPECT_EQ(xmlio::FindCharset(unknown), nullptr) << unknown;
  }
}

// A document whose only medium-like value is `text`, declared in `encoding`.
std::string Document(const std::string& encoding, const std::string& text) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<r>\n<name>" + text + "</name>\n</r>";
}

TEST(Charsets, DocumentsReadWhatWindowsReads) {
  const struct {
    const char* encoding;
    std::string bytes;
    const char* utf8;
  } cases[] = {
      // The bytes a Windows code page leaves undefined read as the C1 characters Windows gives them.
      {"windows-1252", "Media \x81\x8D\x8F\x90\x9D", "Media \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"windows-1250", "Media \x81", "Media \xC2\x81"},
      {"windows-1252", "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9"},
      // User-defined characters read as Windows' private-use ones, between characters the system's
      // converter decodes; cp950's and cp949's 0x80 as U+0080.
      {"GBK", "\xCE\xD2\xAA\xA1\xB5\xC4\x80", "\xE6\x88\x91\xEE\x80\x80\xE7\x9A\x84\xE2\x82\xAC"},
      {"Shift_JIS", "\x83\x7D\xF0\x40\x80\x87\x40", "\xE3\x83\x9E\xEE\x80\x80\xC2\x80\xE2\x91\xA0"},
      {"Big5", "\xA7\xDA\xC6\xA1\x80", "\xE6\x88\x91\xEF\x9A\xB1\xC2\x80"},
      {"EUC-KR", "\xB3\xBB\xC9\xA1", "\xEB\x82\xB4\xEE\x80\x80"},
      // GB18030's own two-byte characters, by the mapping of Windows' code page 54936.
      {"GB18030", "\xA2\xE3\xFE\x50\xA8\xBC", "\xE2\x82\xAC\xE2\xBA\x81\xEE\x9F\x87"},
      // Single-byte parts read by the current standard, on every system.
      {"KOI8-U", "\xAE\xBE", "\xE2\x95\x9D\xE2\x95\xAC"},
      {"ISO-8859-7", "\xA1\xA4", "\xE2\x80\x98\xE2\x82\xAC"},
      {"ISO-8859-16", "H\xE2rtie", "H\xC3\xA2rtie"},
  };
  for (const auto& c : cases) {
    pugi::xml_document document;
    std::string error;
    EXPECT_TRUE(xmlio::LoadDocumentFromBuffer(Document(c.encoding, c.bytes), document, error)) << c.encoding << ": " << error;
    EXPECT_EQ(xmlio::ReadText(document.child("r").child("name")), c.utf8) << c.encoding;
  }
}

TEST(Charsets, RefusesBytesThatAreNoCharacterNamingTheEncodingAndTheirPlace) {
  const struct {
    const char* encoding;
    std::string bytes;
    const char* where;  // line:column of the first bad byte
  } cases[] = {
      {"US-ASCII", "caf\xE9", "3:10"},
      {"windows-1255", "ab\xD9", "3:9"},
      // EUC-JP's three-byte sequences and GB18030's four-byte ones are read by no system alike.
      {"EUC-JP", "\xB8\xF7\x8F\xA2\xAF", "3:8"},
      {"GB18030", "\xCE\xD2\x81\x30\x81\x30", "3:8"},
      {"GB18030", "\xCE\xD2\x80", "3:8"},
      // A bad byte the system's converter finds after characters it decoded.
      {"GBK", "\xCE\xD2\xAA\xA1\xCE\xD2\xCE\x20", "3:10"},
      {"Shift_JIS", "\x83\x7D\x81", "3:8"},
      {"EUC-KR", "\xB3\xBB\xFF", "3:8"},
  };
  for (const auto& c : cases) {
    pugi::xml_document document;
    std::string error;
    xmlio::LoadFailure kind = xmlio::LoadFailure::kNone;
    EXPECT_FALSE(xmlio::LoadDocumentFromBuffer(Document(c.encoding, c.bytes), document, error, &kind)) << c.encoding;
    EXPECT_EQ(kind, xmlio::LoadFailure::kRefused) << c.encoding << ": " << error;
    EXPECT_THAT(error, HasSubstr(std::string(c.where) + ": bytes that are not a character of " + c.encoding)) << c.encoding;
  }
}

}  // namespace
