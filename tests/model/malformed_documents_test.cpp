// Every malformed or hostile document of the table fails to read with a one-line reason, placed by
// line and column where the fault has a place; well-formed documents at the edges read.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Encodings.h"
#include "support/MalformedDocuments.h"
#include "support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// "PATH:LINE:COLUMN: " at the start of a reason.
bool IsPlaced(const std::string& reason, const std::string& path) {
  return std::regex_search(reason, std::regex("^" + std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                              ":[1-9][0-9]*:[1-9][0-9]*: "));
}

TEST(MalformedDocuments, EachFailsWithAOneLineReason) {
  TempFolder folder;
  const std::vector<testsupport::MalformedDocument> rows = testsupport::MalformedDocuments();
  ASSERT_GE(rows.size(), 50u);
  for (const testsupport::MalformedDocument& row : rows) {
    const std::string path = folder.Write("bad.dsr", row.contents);
    xmlio::DeviceSeriesIO2 io(path);
    deviceseries::DeviceSeriesModel model;
    EXPECT_FALSE(io.Read(model)) << row.what;
    const std::string& reason = io.LastError();
    EXPECT_NE(reason.find(row.reason), std::string::npos) << row.what << ": " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << row.what;
    EXPECT_LT(reason.size(), 600u) << row.what << ": " << reason;
    if (row.placed) {
      EXPECT_TRUE(IsPlaced(reason, path)) << row.what << ": " << reason;
    }
  }
}

TEST(MalformedDocuments, FaultsArePlacedWhereTheyAre) {
  TempFolder folder;
  struct Case {
    std::string contents;
    std::string place;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<DeviceSeries strVersion=\"3.3.0.0\">\n  <a>&foo;</a>\n</DeviceSeries>\n", ":3:6: "},
      // Columns count characters, not bytes.
      {"<DeviceSeries strVersion=\"3.3.0.0\">\n<a>\xC3\xA9\xC3\xA9\x01</a></DeviceSeries>", ":2:6: "},
      {"\n\n<DeviceSeries strVersion=\"3.3.0.0\"/><x/>", ":3:37: "},
      // A byte that is no character of the declared encoding, after two Shift_JIS characters.
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<DeviceSeries strVersion=\"3.3.0.0\">\r\n<a>\x83\x7D\x83\x43\x81\x20</a>",
       ":3:6: bytes that are not a character of Shift_JIS"},
      // The element that lacks a required child is placed at its start tag.
      {"<DeviceSeries strVersion=\"3.3.0.0\">\n  <aModelInfoList/>\n</DeviceSeries>", ":1:1: missing element aInkInfoList"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Write("placed.dsr", c.contents);
    xmlio::DeviceSeriesIO2 io(path);
    deviceseries::DeviceSeriesModel model;
    EXPECT_FALSE(io.Read(model));
    EXPECT_EQ(io.LastError().rfind(path + c.place, 0), 0u) << io.LastError();
  }
}

TEST(MalformedDocuments, AMillionNestedElementsReadWithoutRecursion) {
  // Nested inside a text field, the elements' text is the field's text. Their names are long
  // enough for the parse to stay within the read's memory limit.
  TempFolder folder;
  const std::string document =
      testsupport::MinimalDocument(testsupport::MediumElement(testsupport::Nested(1000000, "deep", "aNested"), true));
  xmlio::DeviceSeriesIO2 io(folder.Write("deep.dsr", document));
  deviceseries::DeviceSeriesModel model;
  ASSERT_TRUE(io.Read(model)) << io.LastError();
  ASSERT_EQ(model.aMediaInfoList.GetSize(), 1);
  EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], "deep");
}

TEST(MalformedDocuments, EveryEncodingReadsTheSameText) {
  // "café €" in each encoding a document may be in.
  const std::string body = "<DeviceSeries strVersion=\"3.3.0.0\">" + testsupport::RequiredChildren(testsupport::MediumElement("NAME", true)) +
                           "</DeviceSeries>";
  const auto with = [&](const std::string& declaration, const std::string& name) {
    std::string text = declaration + body;
    return text.replace(text.find("NAME"), 4, name);
  };
  const std::string utf8Name = "caf\xC3\xA9 \xE2\x82\xAC";
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
  };
  const Case cases[] = {
      {"UTF-8", with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", utf8Name), utf8Name},
      {"UTF-8 without a declaration", with("", utf8Name), utf8Name},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + with("<?xml version=\"1.0\"?>", utf8Name), utf8Name},
      {"windows-1252", with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "caf\xE9 \x80"), utf8Name},
      {"ISO-8859-1", with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "caf\xE9 &#x20AC;"), utf8Name},
      {"US-ASCII", with("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "caf&#233; &#8364;"), utf8Name},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    xmlio::DeviceSeriesIO2 io(folder.Write("enc.dsr", c.bytes));
    deviceseries::DeviceSeriesModel model;
    ASSERT_TRUE(io.Read(model)) << c.what << ": " << io.LastError();
    ASSERT_EQ(model.aMediaInfoList.GetSize(), 1) << c.what;
    EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], c.name) << c.what;
  }
  // UTF-16 in both byte orders, with and without a mark: the ASCII document widened.
  const std::string ascii = with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf&#233;");
  for (const bool big : {false, true}) {
    for (const bool mark : {false, true}) {
      xmlio::DeviceSeriesIO2 io(folder.Write("wide.dsr", testsupport::WideBytes(ascii, 2, big, mark)));
      deviceseries::DeviceSeriesModel model;
      ASSERT_TRUE(io.Read(model)) << big << mark << ": " << io.LastError();
      EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], "caf\xC3\xA9");
    }
  }
}

TEST(MalformedDocuments, EveryEncodingOfAWindowsParserReadsTheMediumName) {
  TempFolder folder;
  for (const testsupport::EncodedName& name : testsupport::EncodedNames()) {
    xmlio::DeviceSeriesIO2 io(folder.Write("encoded.dsr", testsupport::DocumentIn(name)));
    deviceseries::DeviceSeriesModel model;
    ASSERT_TRUE(io.Read(model)) << name.encoding << ": " << io.LastError();
    ASSERT_EQ(model.aMediaInfoList.GetSize(), 1) << name.encoding;
    EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], name.utf8) << name.encoding;
  }
  // Names are matched as IANA lists them and Windows programs write them, in any case.
  const testsupport::EncodedName cyrillic = testsupport::EncodedNames()[2];
  for (const char* alias : {"WINDOWS-1251", "cp1251", "x-cp1251"}) {
    xmlio::DeviceSeriesIO2 io(folder.Write("alias.dsr", testsupport::DocumentIn({alias, cyrillic.utf8, cyrillic.bytes})));
    deviceseries::DeviceSeriesModel model;
    ASSERT_TRUE(io.Read(model)) << alias << ": " << io.LastError();
    EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], cyrillic.utf8) << alias;
  }
}

TEST(MalformedDocuments, ADoctypeWithoutEntitiesReads) {
  TempFolder folder;
  xmlio::DeviceSeriesIO2 io(folder.Write(
      "doctype.dsr", testsupport::WithProlog("<!DOCTYPE DeviceSeries [<!ELEMENT DeviceSeries ANY><!-- note -->]>")));
  deviceseries::DeviceSeriesModel model;
  EXPECT_TRUE(io.Read(model)) << io.LastError();
}

}  // namespace
