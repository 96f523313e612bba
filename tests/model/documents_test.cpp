// Whole device description documents through DeviceSeriesIO2 and files: stable round trips, the
// additions a delivered document gets when it is written back, texts in all thirteen languages, and
// the payload documents when they are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/RecordFixtures.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using deviceseries::DeviceSeriesModel;
using xmlio::DeviceSeriesIO2;
using namespace recordtest;
using testsupport::CommandSetElement;
using testsupport::DsrDocument;
using testsupport::kDeclaration;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

using Texts = std::array<std::string, xmlio::kLanguageCount>;

// Reads the document at `path` into `model`; a failed read fails the test with the reason.
bool ReadModel(const std::string& path, DeviceSeriesModel& model) {
  // EXPECT_TRUE records the failure but lets the helper return, since a fatal ASSERT cannot be
  // used in a function that returns bool. The caller decides what follows: ASSERT_TRUE around the
  // call ends the test, while the payload test moves on to its next document.
  DeviceSeriesIO2 io(path);
  const bool ok = io.Read(model);
  EXPECT_TRUE(ok) << path << ": " << io.LastError();
  return ok;
}

// Counterpart of ReadModel with the same contract: a failed write is already reported with its
// reason when false comes back, so callers need no message of their own.
bool WriteModel(const std::string& path, DeviceSeriesModel& model) {
  DeviceSeriesIO2 io(path);
  const bool ok = io.Write(model);
  EXPECT_TRUE(ok) << path << ": " << io.LastError();
  return ok;
}

// The whole model in one text, as the writer gives it.
std::string ModelText(DeviceSeriesModel& model) { return testsupport::WrittenDocument(model); }

// Goes through the text once, so the & of an entity just added is not escaped again. Quotes stay
// as they are because the result goes into element content, not into attributes. The bytes of
// multi-byte UTF-8 characters match none of the three cases and pass through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

// The thirteen language children holding `texts`.
std::string Languages(const Texts& texts) {
  // Text i goes under xmlio::LanguageName(i), so the order of a Texts array must be the library's
  // language order. Position 6, for instance, is Japanese, which is why the tests look there for
  // the Japanese firmware URL.
  std::string out;
  for (int i = 0; i < xmlio::kLanguageCount; ++i) out += El(xmlio::LanguageName(i), Escape(texts[static_cast<size_t>(i)]));
  return out;
}

// One text for all languages, for fields where the test does not care about telling the languages
// apart.
Texts Same(const std::string& text) {
  Texts texts;
  texts.fill(text);
  return texts;
}

// Media names in every language, in the scripts the RIP shows them in.
const Texts kMediaNames = {
    "Gloss & Matte <Vinyl>",        // English
    "光面乙烯基",                    // Chinese_Simplified
    "亮面乙烯基貼紙",                // Chinese_Traditional
    "Vinyle brillant à l'œil",      // French
    "Glänzendes Vinyl für Außen",   // German
    "Vinile lucido è più",          // Italian
    "光沢塩ビ・メディア",             // Japanese
    "광택 비닐 미디어",               // Korean
    "Vinil brilhante de ação",      // Portuguese
    "Vinilo brillante señal",       // Spanish
    "Глянцевый винил",              // Russian
    "Parlak vinil ğüşİıöç ĞÜŞ",     // Turkish
    "فينيل لامع",                   // Arabic
};

// The index goes into both colours, so two ink records that change places give a different
// document. Green is index * 40: ink 5 gets 200, and an index of 7 would already give 280, past
// the usual 255.
std::string InkXml(int index, const char* shortName, const char* longName) {
  return El("InkInfo", El("nInkIndex", std::to_string(index)) + Localized("strLongInkName", longName) +
                           El("strShortInkName", shortName) +
                           El("lightColor", El("R", "255") + El("G", std::to_string(index * 40)) + El("B", "0")) +
                           El("darkColor", El("R", "0") + El("G", "0") + El("B", std::to_string(index))) +
                           El("flPrice", "12.346") + El("nCapacity", "1000"));
}

std::string Inks() {
  return InkXml(0, "C", "Cyan") + InkXml(1, "M", "Magenta") + InkXml(2, "Y", "Yellow") + InkXml(3, "K", "Black") +
         InkXml(4, "W", "White") + InkXml(5, "V", "Varnish");
}

std::string InkConfigs() {
  std::string slots;
  // The list has 24 slots whatever the number of inks. Slots 0 to 5 name the six records of
  // Inks(), and slots 6 to 23 hold -1.
  for (int i = 0; i < 24; ++i) slots += El("nInkIndex", std::to_string(i < 6 ? i : -1));
  return El("InkConfigInfo", El("nInkConfigIndex", "0") + Localized("strInkConfigName", "CMYK+W+V") +
                                 El("strFolderName", "CMYKWV") + El("nInkIndexList", slots));
}

std::string Resolutions() {
  return El("ResolutionInfo", El("nResolutionIndex", "0") + Localized("strResolutionName", "720 x 1200 dpi") +
                                  El("flScanResolution", "720.000") + El("flFeedResolution", "1200.000"));
}

// `lamps` is finished markup placed inside aUVLampPowerList as it stands, so the caller must pass
// well-formed elements.
std::string ModeXml(int index, const std::string& lamps) {
  return Compose("ModeInfo", {{"nModeIndex", std::to_string(index)},
                              {"strModeName", "Production 6 pass"},
                              {"nInkNum", "6"},
                              {"nInkIndexList", IndexArrayText(0)},
                              {"nBitsPerPixel", "2"},
                              {"nDotType", "1"},
                              {"strDotSize", "SML"},
                              {"nInkVolumeIndex", "0"},
                              {"strNozzleMask", "pm6.bin"},
                              {"nPassesPerLine", "6"},
                              {"strPJLOption", "@PJL SET PASS=6"},
                              {"flFeedResolutionPerPass", "200.000"},
                              {"nNozzleMaskCount", "2"},
                              {"nEmptyPathLength", "0"},
                              {"nAdditionalPrintingTime", "0"},
                              {"aUVLampPowerList", lamps}});
}

// The channel number doubles as the ink index, so channels 0 to 3 point at the C, M, Y and K
// records of Inks(). `encoded` is put in unescaped, which suits Base64 text because its alphabet
// has no character that is reserved in XML.
std::string TableXml(int channel, int eType, const std::string& encoded) {
  return Compose("SeparationTable", {{"nInputChannelNum", std::to_string(channel)},
                                     {"usOutputTable", encoded},
                                     {"dStart", "0.000"},
                                     {"dPeak", "0.250"},
                                     {"dMax", "0.800"},
                                     {"dEnd", "1.000"},
                                     {"dEndMax", "1.000"},
                                     {"eType", std::to_string(eType)},
                                     {"strInputChannel", "Channel " + std::to_string(channel)},
                                     {"nInkIndex", std::to_string(channel)},
                                     {"nHeadCount", "1"}});
}

// `tables` is independent of `inks`: FullDocument() builds a six-ink separation with a single
// table. An ink count other than 4 gets the name "CMYK+W+V", so a new count needs its own name
// here.
std::string SeparationXml(int index, int inks, const std::string& tables) {
  return Compose("SeparationInfo", {{"nSeparationIndex", std::to_string(index)},
                                    {"strSeparationName", Languages(Same(inks == 4 ? "CMYK" : "CMYK+W+V"))},
                                    {"nOutputChannel", std::to_string(inks)},
                                    {"aSeparationTableList", tables},
                                    {"nPrintChartFileInfoIndex", "0"},
                                    {"strInkLimitTableFile", "limit" + std::to_string(index) + ".dat"},
                                    {"anInputChannelInkIndexList", Numbers(inks, 0, "nInkIndex")}});
}

std::string VControlPoints() {
  // The two loops build 15 names from dSmallStart to dLargeEndMax, with the five points of one
  // size together. The nesting sets the element order, and the byte comparisons depend on that
  // order.
  Children children{{"nVControlIndex", "0"}};
  for (const char* size : {"Small", "Medium", "Large"}) {
    for (const char* name : {"Start", "Peak", "Max", "End", "EndMax"}) {
      children.push_back({std::string("d") + size + name, "0.507"});
    }
  }
  return Compose("VControlPoint", children);
}

// BadRecordFailsTheRead searches for the strPatternFile element by its exact text. If the file
// name changes here it must change there too, because std::string::erase throws when handed the
// npos of a failed search.
std::string Patterns() {
  return El("PatternInfo", El("nFMPatternIndex", "0") + El("nScanPixelSize", "256") + El("nFeedPixelSize", "256") +
                               El("strPatternFile", "fm256.pat"));
}

// Works on its own copy, so the caller's list stays as it was, and the position of the child is
// kept. A name that is not in the list changes nothing and gives no sign of it; an element that is
// not there yet has to be inserted, as FullDocument() does for screenOption.
Children With(Children children, const std::string& name, const std::string& value) {
  for (auto& child : children) {
    if (child.first == name) child.second = value;
  }
  return children;
}

std::string MediaXml(const Texts& names, const std::string& permissions, const std::string& feed,
                     const Children& changes = {}) {
  // Starts from the fixture's children and replaces values by name. `changes` is applied last, so
  // it wins over the names, permissions and feed values set before it.
  Children children = MediaInfoChildren();
  children = With(children, "strMediaName", Languages(names));
  children = With(children, "strBaseMediaName", Languages(Same("")));
  children = With(children, "aPermissionSetList", permissions);
  children = With(children, "aflFeedCalibration", feed);
  for (const auto& [name, value] : changes) children = With(children, name, value);
  return Compose("MediaInfo", children);
}

// Returns the list element together with its record, as InkVolumes() does. Inks(), Patterns() and
// the other builders return bare records that the caller wraps in their list.
std::string Charts() {
  return El("aPrintChartFileInfoSetList",
            Compose("PrintChartFileInfoSet", {{"nIndex", "0"},
                                              {"strCalibrationFileName", "calibration.tif"},
                                              {"strInkLimitFileName", "inklimit.tif"},
                                              {"strTestPrintFileName", "test.tif"}}));
}

// The second entry packs three volumes into one text with commas. The round trip test expects it
// back as a single string, so it must not be split into three entries.
std::string InkVolumes() {
  return El("aInkVolumeInfoList",
            El("InkVolumeInfo", El("nInkVolumeIndex", "0") +
                                    El("astrInkVolumeList", El("strInkVolume_pl", "7.00") +
                                                                El("strInkVolume_pl", "7.00,14.00,21.00"))));
}

// 256 samples of a gamma curve, encoded as a usOutputTable text.
std::string EncodedCurve() {
  std::string bytes;
  for (int j = 0; j < 256; ++j) {
    // Samples run from 0 to 4095. At j = 0 the curve gives 0 and at j = 255 it gives 4095 * 1.0 =
    // 4095; rounding with lround keeps the last sample from falling to 4094 through a truncated
    // fraction.
    const auto sample = static_cast<uint16_t>(std::lround(4095.0 * std::pow(j / 255.0, 1.8)));
    // Each sample takes two bytes, high byte first: 4095 is 0x0FFF and becomes 0x0F, 0xFF. The 256
    // samples make 512 bytes before encoding.
    bytes.push_back(static_cast<char>(sample >> 8));
    bytes.push_back(static_cast<char>(sample & 0xFF));
  }
  return deviceseries::CBase64().Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A document using every record and every optional element, exactly as the writer gives it: two
// models, an encoded output table, lamp powers, a custom screen, calibration entries, command bytes.
std::string FullDocument() {
  // The second model differs from the first in two texts, so the test can tell whether both
  // records kept their place.
  Children model2 = With(ModelInfoChildren(), "strLongModelName", "Duravix UV-2500");
  model2 = With(model2, "strRecommendedFirmwareVersion", "2.01");

  // The four powers are chosen so that a mix-up shows: 80 is found only as the backward power of
  // lamp 0, and 60 only as the forward power of lamp 1. The round trip test checks exactly these
  // two.
  const std::string lamps =
      "<UVLampPower position=\"0\"><nForwardPower>100</nForwardPower><nBackwardPower>80</nBackwardPower></UVLampPower>"
      "<UVLampPower position=\"1\"><nForwardPower>60</nForwardPower><nBackwardPower>100</nBackwardPower></UVLampPower>";

  std::string calibration;
  // Each entry holds 21 density steps of 5, shifted by the entry number. Entry 0 runs from 0 to
  // 100 with output limit 100, and entry 1 from 1 to 101 with limit 99, so its last value is 20 *
  // 5 + 1 = 101.
  for (int entry = 0; entry < 2; ++entry) {
    std::string density, lab;
    for (int i = 0; i < 21; ++i) {
      density += El("value", std::to_string(i * 5 + entry) + ".000");
      lab += El("value", El("l", "95.500") + El("a", "-0.125") + El("b", std::to_string(i) + ".000"));
    }
    calibration += El("CalibrationInfo", El("nOutputLimit", std::to_string(100 - entry)) + El("density", density) +
                                             El("lab", lab));
  }
  // The writer gives a screenOption only for eScreen 8. With another value the element inserted
  // below would be lost on writing and the documents would no longer match.
  Children custom = With(PermissionSetChildren(1, 0), "eScreen", "8");
  custom = With(custom, "aCalibrationInfoList", calibration);
  // 131075 is 2 * 65536 + 3, so a field cut to 16 bits would come back as 3 and fail the check.
  custom = With(custom, "eDirection", "131075");
  // With() can only replace, so new elements are inserted by position, at the place where the
  // writer puts them. If PermissionSetChildren() gains or loses an entry among its first seven,
  // this offset must move with it.
  custom.insert(custom.begin() + 7,
                {"screenOption", El("bUseCustomSetting", "true") + El("nLineCount", "60") + El("eDotShape", "2") +
                                     El("flDegrees", El("flDegree0", "15.000") + El("flDegree1", "75.000") +
                                                         El("flDegree2", "0.000") + El("flDegree3", "45.000"))});
  // Counted from the end, so the insertion above does not shift it. The writer gives bRecommended
  // only when it differs from bVisiblePermission, so the value here must stay the opposite of that
  // one.
  custom.insert(custom.end() - 2, {"bRecommended", "false"});
  const std::string permissions = Compose("PermissionSet", custom) + Compose("PermissionSet", PermissionSetChildren(2, 1));

  // The order of the lists is part of the test, since the result is compared with the written file
  // byte by byte. A record or element added to the writer needs its place here as well.
  return DsrDocument(
      El("aModelInfoList", Compose("ModelInfo", ModelInfoChildren()) + Compose("ModelInfo", model2)) +
      El("aInkInfoList", Inks()) + El("aInkConfigInfoList", InkConfigs()) + El("aResolutionInfoList", Resolutions()) +
      El("aModeInfoList", ModeXml(0, lamps) + ModeXml(1, "")) +
      El("aSeparationInfoList",
         SeparationXml(0, 4, TableXml(0, 0, "") + TableXml(1, 1, EncodedCurve()) + TableXml(2, 3, "") +
                                 TableXml(3, 0, "")) +
             SeparationXml(1, 6, TableXml(0, 3, ""))) +
      El("aVControlPointList", VControlPoints()) + El("aPatternInfoList", Patterns()) +
      CommandSetElement({"\\x1BE", "\\x1B%-12345X@PJL ENTER LANGUAGE=DURAVIX\\x0D\\x0A", "\\x1BE\\x1B%-12345X", "",
                "\\x5C\\x00\\xFF", "\\x0C", "", "\\x1Bk\\x22\\x26\\x27\\x3C\\x3E", "\\x18"}) +
      El("aMediaInfoList",
         MediaXml(kMediaNames, permissions, El("value", "0.125") + El("value", "-0.250")) +
             MediaXml(Same("Banner"), Compose("PermissionSet", PermissionSetChildren(3, 0)),
                      El("value", "0.000") + El("value", "1.500"),
                      {{"bVisibleMedia", "false"}, {"nHalfCutForce", "25.000"}, {"nDryHeater", "0"},
                       {"bDrierEnable", "false"}, {"bHideUnrecommendedMode", "false"}})) +
      Charts() + InkVolumes() +
      El("strFirmwareDownloadURL", Languages(Same("https://firmware.example/duravix/"))));
}

// The document above as it comes back from a read and a write, for a delivered document: one
// model, the delivered texts, and the defaults of what delivered documents lack.
std::string DeliveredDocumentWrittenBack() {
  // The reader fills in a missing firmware URL per language: index 6, Japanese, has its own
  // address and the other twelve share one.
  Texts urls = Same(deviceseries::strDefaultFirmwareURLOther);
  urls[6] = deviceseries::strDefaultFirmwareURLJapanese;
  Children model = ModelInfoChildren();
  // 1 and 80 are the limits the reader supplies when a model lacks them. The third added number,
  // the media's nHalfCutForce, is not set here and comes from MediaInfoChildren(), which must hold
  // the 0.000 the test expects.
  model = With(model, "nMinimumHalfCutForce", "1");
  model = With(model, "nMaximumHalfCutForce", "80");
  return DsrDocument(
      El("aModelInfoList", Compose("ModelInfo", model)) + El("aInkInfoList", Inks()) +
      El("aInkConfigInfoList", InkConfigs()) + El("aResolutionInfoList", Resolutions()) +
      El("aModeInfoList", ModeXml(0, "")) +
      El("aSeparationInfoList", SeparationXml(0, 4, TableXml(0, 0, "") + TableXml(1, 3, "") + TableXml(2, 0, "") +
                                                         TableXml(3, 0, ""))) +
      El("aVControlPointList", VControlPoints()) + El("aPatternInfoList", Patterns()) +
      CommandSetElement({"\\x1BE", "", "\\x1BE"}) +
      El("aMediaInfoList", MediaXml(kMediaNames,
                                    Compose("PermissionSet", PermissionSetChildren(1, 0)) +
                                        Compose("PermissionSet", PermissionSetChildren(2, 0)),
                                    El("value", "0.000"))) +
      Charts() + InkVolumes() + El("strFirmwareDownloadURL", Languages(urls)));
}

// Element paths whose elements a delivered document lacks and a written one has.
const char* const kAddedPaths[] = {
    "/DeviceSeries/aModelInfoList/ModelInfo/nMinimumHalfCutForce",
    "/DeviceSeries/aModelInfoList/ModelInfo/nMaximumHalfCutForce",
    "/DeviceSeries/aMediaInfoList/MediaInfo/nHalfCutForce",
    "/DeviceSeries/strFirmwareDownloadURL",
};

// A delivered document: DeliveredDocumentWrittenBack() without the added elements, indented with
// tabs and CRLF line ends.
std::string DeliveredDocument() {
  // The parsed document owns the nodes, so it has to live until the print below is done.
  const auto document = Parse(DeliveredDocumentWrittenBack());
  const pugi::xml_node root = document->document_element();
  for (const char* path : kAddedPaths) {
    // The search starts at the root element itself, so the leading "/DeviceSeries/" must go:
    // "/DeviceSeries/strFirmwareDownloadURL" becomes "strFirmwareDownloadURL".
    const std::string relative = std::string(path).substr(std::string("/DeviceSeries/").size());
    for (pugi::xml_node node = root.first_element_by_path(relative.c_str()); node;
         node = root.first_element_by_path(relative.c_str())) {
      // A removed node is no longer valid, so the loop searches again from the root instead of
      // stepping on from it. It ends when the path finds nothing, which also covers elements that
      // occur in several records.
      node.parent().remove_child(node);
    }
  }
  // pugixml hands its output over in pieces, so each call appends to the text rather than
  // replacing it.
  struct Collect : pugi::xml_writer {
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
  } collect;
  // Printing from the root element leaves out the XML declaration, which is why the return line
  // puts it in front with its own line end.
  root.print(collect, "\t", pugi::format_indent);
  std::string crlf;
  for (const char c : collect.text) {
    if (c == '\n') crlf += "\r\n";
    else crlf.push_back(c);
  }
  return kDeclaration + "\r\n" + crlf;
}

// Every leaf of a document as "path=text" and every attribute as "path/@name=value", in document
// order.
std::vector<std::string> Leaves(const std::string& xml) {
  std::vector<std::string> leaves;
  const auto document = Parse(xml);
  // A local struct instead of a lambda, because the call has to refer to itself for the child
  // elements.
  struct Walk {
    std::vector<std::string>& out;
    void operator()(pugi::xml_node node, const std::string& parent) const {
      // The path carries no record number, so the elements of two InkInfo records share their
      // paths. It is the order in the list that tells them apart, and comparisons must therefore
      // keep that order.
      const std::string path = parent + "/" + node.name();
      for (pugi::xml_attribute attribute : node.attributes()) {
        out.push_back(path + "/@" + attribute.name() + "=" + attribute.value());
      }
      bool hasElements = false;
      for (pugi::xml_node child : node.children()) {
        // Text between elements is skipped, so line ends and tabs in an indented document add no
        // leaves. This is what lets an indented document be compared with one written without
        // indentation.
        if (child.type() != pugi::node_element) continue;
        hasElements = true;
        (*this)(child, path);
      }
      // An element without text still gives a leaf that ends in "=", so an empty element and an
      // absent one remain different.
      if (!hasElements) out.push_back(path + "=" + node.child_value());
    }
  };
  // Starting with an empty parent makes the paths begin with "/DeviceSeries", the form kAddedPaths
  // uses.
  Walk{leaves}(document->document_element(), "");
  return leaves;
}

// Where a node sits, for test traces.
std::string DescribeForTrace(pugi::xml_node node) { return xmlio::DescribeNode(node); }

// Compares the start of the leaf only, so the single strFirmwareDownloadURL entry also covers its
// thirteen language children. An element whose name merely begins with one of the listed names
// would count as added too.
bool IsAdded(const std::string& leaf) {
  return std::any_of(std::begin(kAddedPaths), std::end(kAddedPaths),
                     [&](const char* path) { return leaf.rfind(path, 0) == 0; });
}

TEST(Documents, FullDocumentRoundTripsByteForByte) {
  TempFolder folder;
  const std::string original = FullDocument();
  WriteFile(folder.Path("original.dsr"), original);

  DeviceSeriesModel first;
  // Fatal on purpose: the checks further down index into the lists of the model and need a
  // document that was read.
  ASSERT_TRUE(ReadModel(folder.Path("original.dsr"), first));
  ASSERT_TRUE(WriteModel(folder.Path("first.dsr"), first));
  const std::string firstBytes = ReadFile(folder.Path("first.dsr"));
  // The document is in written form already, so reading and writing gives it back unchanged.
  EXPECT_EQ(firstBytes, original);

  // The second pass starts from the written file with a fresh model. If the comparison above
  // fails, this one still tells whether the written form is at least stable.
  DeviceSeriesModel second;
  ASSERT_TRUE(ReadModel(folder.Path("first.dsr"), second));
  ASSERT_TRUE(WriteModel(folder.Path("second.dsr"), second));
  EXPECT_EQ(ReadFile(folder.Path("second.dsr")), firstBytes);
  // The models are compared through their written text, so a field the writer leaves out is not
  // covered here.
  EXPECT_EQ(ModelText(second), ModelText(first));

  // Spot checks of the model read back.
  ASSERT_EQ(second.aModelInfoList.GetSize(), 2);
  EXPECT_EQ(second.aModelInfoList[1].strLongModelName, "Duravix UV-2500");
  EXPECT_EQ(second.aModelInfoList[1].strRecommendedFirmwareVersion, "2.01");
  ASSERT_EQ(second.aInkInfoList.GetSize(), 6);
  EXPECT_EQ(second.aInkInfoList[5].strShortInkName, "V");
  EXPECT_EQ(second.aModeInfoList[0].aUVLampPowerList[0].nBackwardPower, 80);
  EXPECT_EQ(second.aModeInfoList[0].aUVLampPowerList[1].nForwardPower, 60);
  const deviceseries::SeparationTable& table = second.aSeparationInfoList[0].aSeparationTableList[1];
  EXPECT_EQ(table.eType, 1);
  EXPECT_EQ(table.usOutputTable, first.aSeparationInfoList[0].aSeparationTableList[1].usOutputTable);
  // The 256 encoded samples fill a larger table when read. Its entry 4095 must hold the last
  // sample, 4095.
  EXPECT_EQ(table.usOutputTable[4095], 4095);
  // The literal is split because a hex escape takes every hex digit that follows: "\x1BE" would be
  // read as one number. In strSheetCut the k after \x1B is no hex digit, so no split is needed.
  EXPECT_EQ(second.commandSet.strInitialize, "\x1B" "E");
  // The length is given because the value holds a zero byte; without it the string would end after
  // the backslash.
  EXPECT_EQ(second.commandSet.strCutTailer, std::string("\\\0\xFF", 3));
  EXPECT_EQ(second.commandSet.strSheetCut, "\x1Bk\"&'<>");
  ASSERT_EQ(second.aMediaInfoList.GetSize(), 2);
  const deviceseries::MediaInfo& media = second.aMediaInfoList[0];
  ASSERT_EQ(media.aPermissionSetList.GetSize(), 2);
  const deviceseries::PermissionSet& custom = media.aPermissionSetList[0];
  EXPECT_EQ(custom.eScreen, 8);
  EXPECT_EQ(custom.eDirection, 131075u);
  EXPECT_FALSE(custom.bRecommended);
  ASSERT_EQ(custom.screenOption.flDegrees.GetSize(), 4);
  EXPECT_EQ(custom.screenOption.flDegrees[0], 15.0f);
  ASSERT_EQ(custom.aCalibrationInfoList.GetSize(), 2);
  EXPECT_EQ(custom.aCalibrationInfoList[1].density[20], 101.0f);
  // The permission set on the six-ink separation got six standard angles (not written for eScreen 1).
  const deviceseries::RecordArray<float>& angles = media.aPermissionSetList[1].screenOption.flDegrees;
  ASSERT_EQ(angles.GetSize(), 6);
  EXPECT_EQ(angles[3], 75.0f);
  ASSERT_EQ(media.aflFeedCalibration.GetSize(), 2);
  EXPECT_EQ(media.aflFeedCalibration[1], -0.25f);
  EXPECT_EQ(second.aMediaInfoList[1].nHalfCutForce, 25);
  EXPECT_FALSE(second.aMediaInfoList[1].bVisibleMedia);
  EXPECT_EQ(second.aMediaInfoList[1].bHideUnrecommendedMode, 0);
  EXPECT_EQ(second.aInkVolumeInfoList[0].astrInkVolumeList[1], "7.00,14.00,21.00");
  EXPECT_EQ(second.strFirmwareDownloadURL[6], "https://firmware.example/duravix/");
}

TEST(Documents, DeliveredDocumentGainsOnlyTheMissingElements) {
  TempFolder folder;
  const std::string delivered = DeliveredDocument();
  // Makes sure the input really has tabs and CRLF. Without this a change in the printing could
  // leave the test running on a document in written form.
  ASSERT_NE(delivered.find("\r\n\t<aModelInfoList>"), std::string::npos);
  WriteFile(folder.Path("delivered.dsr"), delivered);

  DeviceSeriesModel model;
  ASSERT_TRUE(ReadModel(folder.Path("delivered.dsr"), model));
  // The file holds none of these three force values, so the numbers can only come from the read.
  EXPECT_EQ(model.aModelInfoList[0].nMinimumHalfCutForce, 1);
  EXPECT_EQ(model.aModelInfoList[0].nMaximumHalfCutForce, 80);
  EXPECT_EQ(model.aMediaInfoList[0].nHalfCutForce, 0);
  EXPECT_EQ(model.aModeInfoList[0].aUVLampPowerList[1].nBackwardPower, 100);
  EXPECT_EQ(model.aSeparationInfoList[0].aSeparationTableList[1].usOutputTable,
            (std::array<uint16_t, deviceseries::kOutputTableSize>{}));
  EXPECT_EQ(model.strFirmwareDownloadURL[6], deviceseries::strDefaultFirmwareURLJapanese);
  EXPECT_EQ(model.strFirmwareDownloadURL[0], deviceseries::strDefaultFirmwareURLOther);

  ASSERT_TRUE(WriteModel(folder.Path("written.dsr"), model));
  const std::string written = ReadFile(folder.Path("written.dsr"));

  // Every leaf of the delivered document comes back in order and unchanged; what is new is only
  // what delivered documents lack.
  const std::vector<std::string> before = Leaves(delivered);
  const std::vector<std::string> after = Leaves(written);
  std::vector<std::string> kept, added;
  // Splitting in one pass keeps document order in both lists, so the two comparisons also catch
  // elements that came back in another place.
  for (const std::string& leaf : after) (IsAdded(leaf) ? added : kept).push_back(leaf);
  EXPECT_EQ(kept, before);
  std::vector<std::string> expectedAdded = {
      "/DeviceSeries/aModelInfoList/ModelInfo/nMinimumHalfCutForce=1",
      "/DeviceSeries/aModelInfoList/ModelInfo/nMaximumHalfCutForce=80",
      "/DeviceSeries/aMediaInfoList/MediaInfo/nHalfCutForce=0.000",
  };
  // The thirteen URLs come last because strFirmwareDownloadURL is the last element of the
  // document.
  for (int i = 0; i < xmlio::kLanguageCount; ++i) {
    expectedAdded.push_back(std::string("/DeviceSeries/strFirmwareDownloadURL/") + xmlio::LanguageName(i) + "=" +
                            (i == 6 ? deviceseries::strDefaultFirmwareURLJapanese
                                    : deviceseries::strDefaultFirmwareURLOther));
  }
  EXPECT_EQ(added, expectedAdded);
  // The leaf lists above show which element differs; this also covers the layout, since the
  // indentation and CRLF of the input must be gone.
  EXPECT_EQ(written, DeliveredDocumentWrittenBack());

  // Writing it once more changes nothing.
  DeviceSeriesModel again;
  ASSERT_TRUE(ReadModel(folder.Path("written.dsr"), again));
  ASSERT_TRUE(WriteModel(folder.Path("again.dsr"), again));
  EXPECT_EQ(ReadFile(folder.Path("again.dsr")), written);
}

TEST(Documents, TextsInAllLanguagesSurvive) {
  TempFolder folder;
  WriteFile(folder.Path("languages.dsr"), FullDocument());
  DeviceSeriesModel model;
  ASSERT_TRUE(ReadModel(folder.Path("languages.dsr"), model));
  for (size_t i = 0; i < kMediaNames.size(); ++i) {
    EXPECT_EQ(model.aMediaInfoList[0].strMediaName[i], kMediaNames[i]) << xmlio::LanguageName(static_cast<int>(i));
  }
  ASSERT_TRUE(WriteModel(folder.Path("written.dsr"), model));
  const std::string written = ReadFile(folder.Path("written.dsr"));
  for (size_t i = 0; i < kMediaNames.size(); ++i) {
    // Searches the raw bytes of the file. Reading back alone would also accept numeric character
    // references; this requires the characters themselves as UTF-8, with only the reserved ones
    // escaped.
    EXPECT_NE(written.find(El(xmlio::LanguageName(static_cast<int>(i)), Escape(kMediaNames[i]))), std::string::npos)
        << kMediaNames[i];
  }
  DeviceSeriesModel again;
  ASSERT_TRUE(ReadModel(folder.Path("written.dsr"), again));
  EXPECT_EQ(again.aMediaInfoList[0].strMediaName, kMediaNames);
}

TEST(Documents, BadRecordFailsTheRead) {
  TempFolder folder;
  std::string document = FullDocument();
  const std::string pattern = "<strPatternFile>fm256.pat</strPatternFile>";
  // The element is removed together with its tags, so the record lacks it instead of holding an
  // empty value.
  document.erase(document.find(pattern), pattern.size());
  WriteFile(folder.Path("bad.dsr"), document);
  DeviceSeriesModel model;
  DeviceSeriesIO2 io(folder.Path("bad.dsr"));
  EXPECT_FALSE(io.Read(model));
  // The message must name the missing element, so that a user can find the bad record.
  EXPECT_NE(io.LastError().find("strPatternFile"), std::string::npos) << io.LastError();
  // A failed read must leave the file exactly as it was.
  EXPECT_EQ(ReadFile(folder.Path("bad.dsr")), document);
}

// Reads a document held in memory; false when the read raises.
bool ReadFromText(const std::string& xml, DeviceSeriesModel& model) {
  pugi::xml_document document;
  std::string error;
  // A document that does not parse is reported through the return value, while a bad record raises
  // an exception. Both become false here. An exception not derived from std::exception would leave
  // this function and fail the calling test.
  if (!xmlio::LoadDocumentFromBuffer(xml, document, error)) return false;
  try {
    deviceseries::ReadDeviceSeries(document.document_element(), model);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Damaged and odd documents: elements removed, repeated, swapped or renamed and values replaced
// by junk. None may crash; whatever reads must write a document that reads back to the same model,
// and writing that gives the same bytes again.
TEST(Documents, MutatedDocumentsReadOrFailCleanly) {
  // Covers numbers outside the range of int or double, values that are not finite, half-finished
  // \x escapes and stray Base64 characters. 2147483648 is one more than the largest 32-bit int.
  // The entry "&amp;" is set as plain text, so its ampersand is escaped again and the reader sees
  // those five characters.
  const char* const junk[] = {"",    "-1",  "abc",     "1e400",  "nan", "-inf",  "99999999999", "-99999999999",
                              "0x1p4", " 7", "1.9999", "true",   "=",   "AAAA",  "\\x",        "\\q",
                              "\\x4", "&amp;", "2147483648", "-0", "1e-320", "////", "\\x00E", "\xC3\xA9"};
  const std::string original = FullDocument();
  // The fixed seed makes a failing round repeat. mt19937 gives the same numbers with every
  // standard library, and taking the remainder keeps it so, whereas the standard distributions may
  // differ between them.
  std::mt19937 random(20240611u);
  int readable = 0;
  for (int round = 0; round < 200; ++round) {
    // Parsed anew for each round, so damage does not build up beyond the one to four mutations of
    // that round.
    const auto document = Parse(original);
    const int mutations = 1 + static_cast<int>(random() % 4);
    std::string described;
    for (int m = 0; m < mutations; ++m) {
      // Every element below the root, collected afresh: a removal frees the nodes it takes.
      std::vector<pugi::xml_node> elements;
      struct Collect : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>& out;
        explicit Collect(std::vector<pugi::xml_node>& o) : out(o) {}
        bool for_each(pugi::xml_node& node) override {
          if (node.type() == pugi::node_element) out.push_back(node);
          return true;
        }
      } collect(elements);
      document->document_element().traverse(collect);
      // Leaves the mutation loop only; the document as it stands by then is still tested.
      if (elements.empty()) break;
      pugi::xml_node node = elements[random() % elements.size()];
      switch (random() % 5) {
        case 0:
          // Described before the removal, since the node cannot be asked for its place afterwards.
          described += " remove " + DescribeForTrace(node);
          node.parent().remove_child(node);
          break;
        case 1:
          described += " repeat " + DescribeForTrace(node);
          // Copies the element with everything below it and puts the copy right behind it, which
          // gives duplicate fields as well as duplicate records.
          node.parent().insert_copy_after(node, node);
          break;
        case 2:
          // The last child has nothing to change places with. It stays put, and the trace then
          // names no swap.
          if (node.next_sibling()) {
            described += " swap " + DescribeForTrace(node);
            node.parent().insert_move_after(node, node.next_sibling());
          }
          break;
        case 3:
          described += " rename " + DescribeForTrace(node);
          // One rename tests two things: the expected element is missing and an unknown one is in
          // its place.
          node.set_name("x");
          break;
        default: {
          const char* value = junk[random() % std::size(junk)];
          described += " junk '" + std::string(value) + "' into " + DescribeForTrace(node);
          while (node.first_child()) node.remove_child(node.first_child());
          // The children were removed first, so a whole record or list may turn into a single junk
          // text.
          node.text().set(value);
          break;
        }
      }
    }
    // Set after the mutations so that the trace lists them all; it is shown with any failure in
    // the rest of this round.
    SCOPED_TRACE("round " + std::to_string(round) + ":" + described);
    const std::string mutated = Serialize(document->document_element());
    DeviceSeriesModel model;
    // Being refused is an accepted outcome for a damaged document. The checks below apply to those
    // that read.
    if (!ReadFromText(mutated, model)) continue;
    ++readable;
    const std::string written = ModelText(model);
    DeviceSeriesModel again;
    ASSERT_TRUE(ReadFromText(written, again)) << written;
    // Compared with the first written text, not with the mutated input, because reading may
    // replace or drop values before the first write.
    EXPECT_EQ(ModelText(again), written);
  }
  // Most damage leaves the document readable; the check above must have seen some.
  EXPECT_GT(readable, 30);
}

// The payload documents, when they have been generated: each reads, and writing it, reading that
// and writing again gives the same bytes.
TEST(Documents, PayloadDocumentsRoundTrip) {
  const fs::path payload = fs::path(DURAVIX_SOURCE_DIR) / "resources" / "payload";
  std::vector<fs::path> documents;
  std::error_code error;
  // The calls that take an error code do not throw, so a folder that does not exist leaves the
  // list empty and leads to the skip below.
  if (fs::is_directory(payload, error)) {
    // Uses increment(error) because ++ would throw on a folder that cannot be read. An error ends
    // the search, and the documents found so far are still tested.
    for (fs::recursive_directory_iterator it(payload, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && it->path().extension() == ".dsr") documents.push_back(it->path());
    }
  }
  if (documents.empty()) GTEST_SKIP() << "no payload documents in " << payload.string();
  // The order in which a folder is listed is not specified; sorting keeps the test output the same
  // from run to run.
  std::sort(documents.begin(), documents.end());
  TempFolder folder;
  for (const fs::path& document : documents) {
    SCOPED_TRACE(document.string());
    DeviceSeriesModel model;
    // ReadModel has already recorded the failure, so the loop goes on and one bad document does
    // not hide the others.
    if (!ReadModel(document.string(), model)) continue;
    EXPECT_GT(model.aModelInfoList.GetSize(), 0);
    if (!WriteModel(folder.Path("first.dsr"), model)) continue;
    DeviceSeriesModel again;
    if (!ReadModel(folder.Path("first.dsr"), again)) continue;
    if (!WriteModel(folder.Path("second.dsr"), again)) continue;
    // The two written files are compared with each other, because a payload document may be laid
    // out differently from what the writer gives.
    EXPECT_EQ(ReadFile(folder.Path("second.dsr")), ReadFile(folder.Path("first.dsr")));
    EXPECT_EQ(ModelText(again), ModelText(model));
    // Every leaf of the document comes back in order and unchanged; what is new is only what
    // delivered documents lack. A screenOption (written only for eScreen 8) and bRecommended
    // (written only when it differs from bVisiblePermission) are left out of the comparison.
    const auto compared = [](const std::string& leaf) {
      // "/screenOption" is searched anywhere in the path and so takes the children of that element
      // out too. The version attribute of the root is also left out of the comparison.
      return leaf.find("/screenOption") == std::string::npos && leaf.find("/bRecommended=") == std::string::npos &&
             leaf.rfind("/DeviceSeries/@strVersion=", 0) != 0;
    };
    std::vector<std::string> before, kept;
    std::set<std::string> beforePaths;
    for (std::string& leaf : Leaves(ReadFile(document.string()))) {
      if (!compared(leaf)) continue;
      // Keeps the path up to the first "=". It has to be taken before the move below, which leaves
      // the string without a dependable value.
      beforePaths.insert(leaf.substr(0, leaf.find('=')));
      before.push_back(std::move(leaf));
    }
    for (std::string& leaf : Leaves(ReadFile(folder.Path("first.dsr")))) {
      // An added path is dropped only when the source document lacks it. If the document already
      // has nHalfCutForce, that leaf stays in the comparison and must come back unchanged.
      if (compared(leaf) && !(IsAdded(leaf) && !beforePaths.count(leaf.substr(0, leaf.find('='))))) {
        kept.push_back(std::move(leaf));
      }
    }
    // The form with four iterators stops at the end of the shorter list, so a missing tail is
    // shown as "<end>". EXPECT_TRUE with this message prints just the first difference instead of
    // two very long lists.
    const auto difference = std::mismatch(kept.begin(), kept.end(), before.begin(), before.end());
    EXPECT_TRUE(kept == before) << "first difference: written "
                                << (difference.first != kept.end() ? *difference.first : "<end>") << ", read "
                                << (difference.second != before.end() ? *difference.second : "<end>");
  }
}

}  // namespace
