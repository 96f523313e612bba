// The DeviceSeries root: its thirteen children read by position and by name, the command texts,
// the firmware addresses, the completions the reader applies, and whole-document round trips.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "xmlio/Dom.h"

namespace {

using deviceseries::DeviceSeriesModel;
using testsupport::CommandSetElement;
using testsupport::DsrDocument;
using testsupport::InkElement;
using testsupport::kEightEmptyLists;
using testsupport::ListsWith;
using testsupport::MediumElement;
using testsupport::MinimalDocument;
using testsupport::PermissionSetElement;
using testsupport::RequiredChildren;
using testsupport::ScreenAngles;
using testsupport::SeparationElement;

// Reads a document text into `model`; errors propagate.
void ReadInto(const std::string& text, DeviceSeriesModel& model) {
  // A fatal assertion can only be used in a function returning void, which is why the model comes
  // back through a parameter. When the text does not parse, the test is marked as failed and the
  // model stays as it was passed in.
  pugi::xml_document document;
  std::string error;
  ASSERT_TRUE(xmlio::LoadDocumentFromBuffer(text, document, error)) << error;
  deviceseries::ReadDeviceSeries(document.child("DeviceSeries"), model);
}

DeviceSeriesModel Read(const std::string& text) {
  DeviceSeriesModel model;
  ReadInto(text, model);
  return model;
}

// The message of the error reading `text` raises, or "" when it reads.
std::string ReadError(const std::string& text) {
  DeviceSeriesModel model;
  try {
    ReadInto(text, model);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The whole document the model writes, with version 3.3.0.0.
std::string Write(DeviceSeriesModel& model) { return testsupport::WrittenDocument(model); }

// The children of the root element in a written document.
std::string RootChildren(const std::string& document) {
  // The opening tag is taken to end at the first '>' after "<DeviceSeries", which holds as long as
  // no attribute value contains that character. Searching for the closing tag from the back takes
  // the last one in the text.
  const size_t start = document.find('>', document.find("<DeviceSeries")) + 1;
  return document.substr(start, document.rfind("</DeviceSeries>") - start);
}

// Builds the form an all-empty multilingual text is written in: one empty element per language, in
// index order, instead of a bare self-closed element.
std::string EmptyLanguages(const char* element) {
  std::string out = std::string("<") + element + ">";
  for (int i = 0; i < xmlio::kLanguageCount; ++i) out += std::string("<") + xmlio::LanguageName(i) + "/>";
  return out + "</" + element + ">";
}

// Pins the order of the children: eight lists, the command set as ninth, the media as tenth, then
// charts, ink volumes and firmware addresses. Nothing is left out when empty, so a reader that
// counts positions finds each child in its place.
TEST(DeviceSeries, EmptyModelWritesAllThirteenChildren) {
  DeviceSeriesModel model;
  const std::string written = Write(model);
  EXPECT_EQ(RootChildren(written), kEightEmptyLists + CommandSetElement() +
                                       "<aMediaInfoList/><aPrintChartFileInfoSetList/><aInkVolumeInfoList/>" +
                                       EmptyLanguages("strFirmwareDownloadURL"));
  // The document's empty addresses replace the defaults.
  const DeviceSeriesModel back = Read(written);
  for (const std::string& url : back.strFirmwareDownloadURL) EXPECT_EQ(url, "");
  EXPECT_EQ(back.aMediaInfoList.GetSize(), 0);
  EXPECT_EQ(back.commandSet.strCancel, "");
}

// Addresses start from built-in defaults, one for Japanese and one for the other languages, and
// the document replaces just those languages it names. With only English given, language 0 becomes
// the document's address and the remaining ones keep their defaults. The escaped ampersand in the
// text must arrive as a plain one.
TEST(DeviceSeries, FirmwareAddressesDefaultPerLanguage) {
  const std::string japanese = deviceseries::strDefaultFirmwareURLJapanese;
  const std::string other = deviceseries::strDefaultFirmwareURLOther;
  EXPECT_FALSE(japanese.empty());
  EXPECT_FALSE(other.empty());
  EXPECT_NE(japanese, other);
  struct Case {
    const char* what;
    std::string optional;
    std::string english;
  };
  const Case cases[] = {
      {"absent", "", other},
      {"English only", "<strFirmwareDownloadURL><English>https://e.example/fw?a=1&amp;b=2</English></strFirmwareDownloadURL>",
       "https://e.example/fw?a=1&b=2"},
      {"no known language", "<strFirmwareDownloadURL><Deutsch>x</Deutsch></strFirmwareDownloadURL>", other},
  };
  for (const Case& c : cases) {
    const DeviceSeriesModel model = Read(DsrDocument(RequiredChildren() + c.optional));
    for (int i = 0; i < xmlio::kLanguageCount; ++i) {
      const std::string expected = i == 0 ? c.english : i == 6 ? japanese : other;
      EXPECT_EQ(model.strFirmwareDownloadURL[static_cast<size_t>(i)], expected) << c.what << ", language " << i;
    }
    EXPECT_EQ(model.aPrintChartFileInfoSetList.GetSize(), 0) << c.what;
    EXPECT_EQ(model.aInkVolumeInfoList.GetSize(), 0) << c.what;
  }
}

const std::string kCharts =
    "<aPrintChartFileInfoSetList><PrintChartFileInfoSet><nIndex>1</nIndex><strCalibrationFileName>cal.prn"
    "</strCalibrationFileName></PrintChartFileInfoSet></aPrintChartFileInfoSetList>";
std::string Volumes(int index) {
  return "<aInkVolumeInfoList><InkVolumeInfo><nInkVolumeIndex>" + std::to_string(index) +
         "</nInkVolumeIndex><astrInkVolumeList><strInkVolume_pl>4</strInkVolume_pl></astrInkVolumeList>"
         "</InkVolumeInfo></aInkVolumeInfoList>";
}
const std::string kFirmware = "<strFirmwareDownloadURL><English>https://fw.example/</English></strFirmwareDownloadURL>";

// The writer puts the children in a fixed order, so equal output shows that both orders filled the
// model alike.
TEST(DeviceSeries, OptionalChildrenComeInAnyOrder) {
  DeviceSeriesModel inOrder = Read(DsrDocument(RequiredChildren() + kCharts + Volumes(7) + kFirmware));
  DeviceSeriesModel reversed = Read(DsrDocument(RequiredChildren() + kFirmware + Volumes(7) + kCharts));
  EXPECT_EQ(inOrder.aPrintChartFileInfoSetList.GetSize(), 1);
  EXPECT_EQ(inOrder.aInkVolumeInfoList.GetSize(), 1);
  EXPECT_EQ(inOrder.strFirmwareDownloadURL[0], "https://fw.example/");
  EXPECT_EQ(Write(inOrder), Write(reversed));
}

// After the tenth child the name decides. A second media list is skipped because media are taken
// from position ten, unknown elements and loose text are passed over, and the name with a capital
// A does not count. A repeated ink volume list adds to the first, giving indexes 1 and 2 in
// document order.
TEST(DeviceSeries, LaterChildrenAreDispatchedByName) {
  const std::string secondMedia = "<aMediaInfoList>" + MediumElement("Ignored", true) + "</aMediaInfoList>";
  const DeviceSeriesModel model = Read(DsrDocument(RequiredChildren(MediumElement("Kept", true)) + Volumes(1) +
                                                   secondMedia + "<unknown><x/></unknown>text" + Volumes(2) +
                                                   "<AInkVolumeInfoList/>"));
  ASSERT_EQ(model.aMediaInfoList.GetSize(), 1);
  EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], "Kept");
  ASSERT_EQ(model.aInkVolumeInfoList.GetSize(), 2);
  EXPECT_EQ(model.aInkVolumeInfoList[0].nInkVolumeIndex, 1);
  EXPECT_EQ(model.aInkVolumeInfoList[1].nInkVolumeIndex, 2);
}

// The names of the first ten children, and those inside the command set, play no part: "Patterns"
// is read as the pattern list because it stands in that list's place. The pattern entry and its
// fields keep their usual names here.
TEST(DeviceSeries, TheFirstTenChildrenAreTakenByPosition) {
  const std::string pattern =
      "<PatternInfo><nFMPatternIndex>3</nFMPatternIndex><nScanPixelSize>2</nScanPixelSize><nFeedPixelSize>2"
      "</nFeedPixelSize><strPatternFile>fm3.bin</strPatternFile></PatternInfo>";
  std::string lists = kEightEmptyLists;
  // 19 and 17 are the lengths of the two texts being replaced, so each swap renames one child and
  // keeps the count and order of the eight.
  lists.replace(lists.find("<aPatternInfoList/>"), 19, "<Patterns>" + pattern + "</Patterns>");
  lists.replace(lists.find("<aModelInfoList/>"), 17, "<first/>");
  const DeviceSeriesModel model =
      Read(DsrDocument(lists + "<Commands><a>\\x1B</a><b/><c/><d/><e/><f/><g/><h/><i/></Commands><Media/>"));
  ASSERT_EQ(model.aPatternInfoList.GetSize(), 1);
  EXPECT_EQ(model.aPatternInfoList[0].nFMPatternIndex, 3);
  EXPECT_EQ(model.aPatternInfoList[0].strPatternFile, "fm3.bin");
  EXPECT_EQ(model.commandSet.strInitialize, "\x1B");
}

// The message gives the expected name, its position counted from 1 and the path of the parent.
// Nine children leave number 10 open, and eight commands leave number 9.
TEST(DeviceSeries, MissingRequiredChildrenFail) {
  struct Case {
    const char* what;
    std::string children;
    const char* message;
  };
  const Case cases[] = {
      {"nine children", kEightEmptyLists + CommandSetElement(),
       "missing element aMediaInfoList (child 10) in /DeviceSeries"},
      {"no children", "", "missing element aModelInfoList (child 1) in /DeviceSeries"},
      {"command set of eight", kEightEmptyLists + CommandSetElement({}, 8) + "<aMediaInfoList/>",
       "missing element strCancel (child 9) in /DeviceSeries/commandSet"},
      {"empty command set", kEightEmptyLists + "<commandSet/><aMediaInfoList/>",
       "missing element strInitialize (child 1) in /DeviceSeries/commandSet"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(DsrDocument(c.children)), c.message) << c.what;
}

TEST(DeviceSeries, CommandTextsKeepEveryByte) {
  // The first text is what stands in the XML and the second what the model holds. Both are
  // std::string so that a zero byte can sit inside.
  struct Case {
    std::string escaped;
    std::string bytes;
  };
  // "\x1B" "E" is split in two because a C++ hex escape takes in every hex digit that follows, so
  // in one piece the E would become part of the number. R is no hex digit, so the next case needs
  // no split.
  const Case cases[] = {
      {"\\x1BE", "\x1B" "E"},
      {"\\x1BR\\x0D", "\x1BR\r"},
      {"A\\x00B", std::string("A\0B", 3)},  // zero bytes do not end the text
      {"\\x00", std::string(1, '\0')},
      {"\\xFF\\x80\\x5C\\x22\\x26\\x27\\x3C\\x3E", "\xFF\x80\\\"&'<>"},
      {"plain text", "plain text"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts(9);
    texts[8] = c.escaped;
    texts[0] = "\\x1B@";
    DeviceSeriesModel model = Read(DsrDocument(RequiredChildren({}, kEightEmptyLists, CommandSetElement(texts, 10))));
    EXPECT_EQ(model.commandSet.strCancel, c.bytes) << c.escaped;
    EXPECT_EQ(model.commandSet.strInitialize, "\x1B@");
    EXPECT_EQ(model.commandSet.strPageFeed, "");
    const std::string written = Write(model);
    // The text must come back in the same escaped form: for the less-than sign and the ampersand
    // that is \x3C and \x26, not XML entities.
    EXPECT_NE(written.find("<strCancel>" + c.escaped + "</strCancel>"), std::string::npos) << c.escaped;
    EXPECT_NE(written.find("<strInitialize>\\x1B@</strInitialize>"), std::string::npos);
  }
  // Escapes that are not upper-case come back in the canonical form.
  DeviceSeriesModel lower = Read(DsrDocument(RequiredChildren({}, kEightEmptyLists, CommandSetElement({"\\x1be"}))));
  // The escape takes exactly two digits, so \x1be is byte 1B followed by the letter e. On writing,
  // the digits turn upper-case and the letter stays as it is.
  EXPECT_EQ(lower.commandSet.strInitialize, "\x1B" "e");
  EXPECT_NE(Write(lower).find("<strInitialize>\\x1Be</strInitialize>"), std::string::npos);
}

// The reader fills an empty input channel list with the indexes of the inks named C, M, Y and K,
// in that order whatever the order of the ink list. With K=10, C=11, M=12 and Y=13 that gives 11,
// 12, 13, 10. A name used twice counts with its last ink, and a missing one gives 0.
TEST(DeviceSeries, SeparationsWithoutInputChannelsGetTheCmykInks) {
  struct Case {
    const char* what;
    std::string inks;
    std::vector<int32_t> completed;
  };
  const Case cases[] = {
      {"all four", InkElement(10, "K") + InkElement(11, "C") + InkElement(12, "M") + InkElement(13, "Y"), {11, 12, 13, 10}},
      {"the last of a name counts", InkElement(1, "C") + InkElement(2, "M") + InkElement(3, "Y") + InkElement(4, "K") +
                                        InkElement(5, "C") + InkElement(6, "Lc"),
       {5, 2, 3, 4}},
      {"missing colours give 0", InkElement(7, "M") + InkElement(8, "K"), {0, 7, 0, 8}},
      {"names are exact", InkElement(1, "c") + InkElement(2, "CC") + InkElement(3, " M") + InkElement(4, "K"), {0, 0, 0, 4}},
      {"no inks", "", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string separations = SeparationElement(1) + SeparationElement(2, {9, 8}) + SeparationElement(3);
    const DeviceSeriesModel model = Read(DsrDocument(RequiredChildren({}, ListsWith(c.inks, separations))));
    ASSERT_EQ(model.aSeparationInfoList.GetSize(), 3);
    const auto inks = [&model](int32_t separation) {
      const auto& list = model.aSeparationInfoList[separation].anInputChannelInkIndexList;
      return std::vector<int32_t>(list.begin(), list.end());
    };
    EXPECT_EQ(inks(0), c.completed) << c.what;
    EXPECT_EQ(inks(1), (std::vector<int32_t>{9, 8})) << c.what;
    EXPECT_EQ(inks(2), c.completed) << c.what;
  }
}

// Angles are fitted to the channel count of the permission set's separation. Three channels keep
// the first three of six given angles, and five channels pad four given ones with a 0. With four
// channels, a count of 0, 2 or 6 is replaced by 30, 45, 90, 60, while four given angles stay. Six
// channels with four angles get a fixed set ending in 45, 45. Without a matching separation the
// angles stay untouched.
TEST(DeviceSeries, ScreenAnglesFollowTheSeparationsChannels) {
  const std::vector<std::string> four = {"1", "2", "3", "4"};
  struct Case {
    const char* what;
    int channels;  // of separation 5; 0 gives it none, so it gets the four CMYK inks
    std::string screen;
    int separationIndex;
    std::vector<float> angles;
  };
  const Case cases[] = {
      {"four angles, six channels", 6, ScreenAngles(four), 5, {15, 45, 90, 75, 45, 45}},
      {"four angles, four channels", 4, ScreenAngles(four), 5, {1, 2, 3, 4}},
      {"four angles, five channels", 5, ScreenAngles(four), 5, {1, 2, 3, 4, 0}},
      {"two angles, four channels", 4, ScreenAngles({"7", "8"}), 5, {30, 45, 90, 60}},
      {"six angles, four channels", 4, ScreenAngles({"1", "2", "3", "4", "5", "6"}), 5, {30, 45, 90, 60}},
      {"six angles, three channels", 3, ScreenAngles({"1", "2", "3", "4", "5", "6"}), 5, {1, 2, 3}},
      {"no angles, completed channels", 0, "", 5, {30, 45, 90, 60}},
      {"no such separation", 6, ScreenAngles({"7", "8"}), 9, {7, 8}},
  };
  for (const Case& c : cases) {
    std::vector<int> inks;
    // With 0 channels the list stays empty and the reader gives the separation its four CMYK inks.
    // The angles must be fitted after that, or they would be fitted to a count of 0.
    for (int i = 0; i < c.channels; ++i) inks.push_back(i);
    // The first separation of an index counts.
    const std::string separations = SeparationElement(5, inks) + SeparationElement(5, {1, 2});
    const std::string media = MediumElement("M", true, PermissionSetElement(c.separationIndex, c.screen));
    const DeviceSeriesModel model = Read(DsrDocument(RequiredChildren(media, ListsWith("", separations))));
    const auto& degrees = model.aMediaInfoList[0].aPermissionSetList[0].screenOption.flDegrees;
    EXPECT_EQ(std::vector<float>(degrees.begin(), degrees.end()), c.angles) << c.what;
  }
}

// Here the separation list itself is empty, so index 0 must count as not found and not as the
// first position.
TEST(DeviceSeries, ScreenAnglesStayWithoutSeparations) {
  const std::string media = MediumElement("M", true, PermissionSetElement(0, ScreenAngles({"7", "8"})));
  const DeviceSeriesModel model = Read(MinimalDocument(media));
  const auto& degrees = model.aMediaInfoList[0].aPermissionSetList[0].screenOption.flDegrees;
  EXPECT_EQ(std::vector<float>(degrees.begin(), degrees.end()), (std::vector<float>{7, 8}));
}

// On writing, each medium's feed calibration gets one value per model: three values with one model
// are cut to the first, and one value with three models is padded with zeros. The writer does this
// in the model itself, so Write has to take it by non-const reference.
TEST(DeviceSeries, FeedCalibrationFollowsTheModelCountOnWrite) {
  struct Case {
    std::vector<float> values;
    int models;
    std::string written;
    std::vector<float> kept;
  };
  const Case cases[] = {
      {{0.5f, 1.5f, 2.5f}, 1, "<aflFeedCalibration><value>0.500</value></aflFeedCalibration>", {0.5f}},
      {{}, 1, "<aflFeedCalibration><value>0.000</value></aflFeedCalibration>", {0.0f}},
      {{0.25f}, 3, "<aflFeedCalibration><value>0.250</value><value>0.000</value><value>0.000</value></aflFeedCalibration>",
       {0.25f, 0.0f, 0.0f}},
      {{1.0f}, 0, "<aflFeedCalibration/>", {}},
  };
  for (const Case& c : cases) {
    DeviceSeriesModel model;
    model.aModelInfoList.SetSize(c.models);
    deviceseries::MediaInfo medium;
    for (const float value : c.values) medium.aflFeedCalibration.Append(value);
    model.aMediaInfoList.Append(medium);
    model.aMediaInfoList.Append(medium);
    const std::string written = Write(model);
    // Both media carry the same values, so the expected text has to occur twice. A single hit
    // would mean that just one of them was adjusted.
    const size_t first = written.find(c.written);
    ASSERT_NE(first, std::string::npos) << c.written;
    EXPECT_NE(written.find(c.written, first + 1), std::string::npos) << "second medium";
    for (const deviceseries::MediaInfo& m : model.aMediaInfoList) {
      EXPECT_EQ(std::vector<float>(m.aflFeedCalibration.begin(), m.aflFeedCalibration.end()), c.kept);
    }
  }
}

// A model that uses every list and many values of every record.
DeviceSeriesModel RichModel() {
  // Values are picked to expose mix-ups and lossy text: slots differ by position, numbers carry
  // fractions and signs, and strings hold markup characters and bytes outside ASCII.
  DeviceSeriesModel model;
  for (int m = 0; m < 2; ++m) {
    deviceseries::ModelInfo info;
    info.strLongModelName = "Duravix UV-" + std::to_string(160 + m * 100);
    info.strMIBModelName = "DVX" + std::to_string(m);
    info.strFolderName = "dvx" + std::to_string(m);
    info.dMaxWidth = 1625.5 + m;
    info.nHeadNum = 4;
    // The factor makes slots differ within a model and between the two: slot 5 holds 5 in the
    // first and 10 in the second.
    for (int i = 0; i < 24; ++i) info.nHeadPositionIndex[static_cast<size_t>(i)] = i * (m + 1);
    info.nDefaultInkIndex[3] = -1;
    info.bCutFeature = true;
    info.nHeaterFeature = 3;
    info.strPPDFile = "dvx.ppd";
    info.dHWLeftMargin_mm = -0.5;
    info.strBMPFileName = "model.bmp";
    info.nMaxCutSpeed = 45;
    info.strRequiredFirmwareVersion = "2.10";
    info.flNozzleResolution = 0.125f;
    info.bHalfCutFeature = m == 1;
    model.aModelInfoList.Append(info);
  }
  const char* const shortNames[] = {"C", "M", "Y", "K", "W", "Cl"};
  for (int i = 0; i < 6; ++i) {
    deviceseries::InkInfo ink;
    ink.nInkIndex = i;
    ink.strLongInkName[0] = std::string("Ink ") + shortNames[i];
    ink.strLongInkName[6] = "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xAF";
    ink.strShortInkName = shortNames[i];
    ink.lightColor = {static_cast<uint8_t>(i * 40), 200, 255};
    ink.darkColor = {1, 2, 3};
    ink.flPrice = 12.5f + static_cast<float>(i);
    ink.nCapacity = 220;
    model.aInkInfoList.Append(ink);
  }
  deviceseries::InkConfigInfo config;
  config.nInkConfigIndex = 1;
  config.strInkConfigName[0] = "CMYK+W";
  config.strFolderName = "CMYKW";
  for (int i = 0; i < 24; ++i) config.nInkIndexList[static_cast<size_t>(i)] = i < 5 ? i : -1;
  model.aInkConfigInfoList.Append(config);
  deviceseries::ResolutionInfo resolution;
  resolution.nResolutionIndex = 2;
  resolution.strResolutionName[0] = "720 x 1440 dpi";
  resolution.flScanResolution = 720;
  resolution.flFeedResolution = 1440;
  model.aResolutionInfoList.Append(resolution);
  deviceseries::ModeInfo mode;
  mode.nModeIndex = 3;
  mode.strModeName = "High quality <8 pass>";
  mode.nInkNum = 5;
  mode.nInkIndexList[0] = 4;
  mode.nBitsPerPixel = 2;
  mode.strDotSize = "S,M,L";
  mode.strPJLOption = "@PJL SET QUALITY=\"HQ\"";
  mode.nInkVolumeIndex = 1;
  mode.aUVLampPowerList[1].nForwardPower = 80;
  model.aModeInfoList.Append(mode);
  deviceseries::SeparationInfo separation;
  separation.nSeparationIndex = 4;
  separation.strSeparationName[0] = "CMYK";
  separation.nOutputChannel = 4;
  for (int channel = 0; channel < 4; ++channel) {
    deviceseries::SeparationTable table;
    table.nInputChannelNum = channel;
    table.eType = channel == 0 ? 1 : 0;
    for (size_t k = 0; k < deviceseries::kOutputTableSize; ++k) {
      // The curve grows with the square of k, 64 giving 1 and 128 giving 4, so a shifted or
      // reordered table would show. The mask keeps each value within 12 bits.
      table.usOutputTable[k] = static_cast<uint16_t>((k * k / 4096) & 0xFFF);
    }
    table.dStart = 0.05 * channel;
    table.dPeak = 0.8;
    table.dMax = 1.0;
    table.strInputChannel = std::string(1, "CMYK"[channel]);
    table.nInkIndex = channel;
    separation.aSeparationTableList.Append(table);
    separation.anInputChannelInkIndexList.Append(channel);
  }
  separation.strInkLimitTableFile = "limits.txt";
  model.aSeparationInfoList.Append(separation);
  deviceseries::VControlPoint point;
  point.nVControlIndex = 1;
  point.dSmallStart = 0.1;
  point.dLargeEndMax = 0.95;
  model.aVControlPointList.Append(point);
  deviceseries::PatternInfo pattern;
  pattern.nFMPatternIndex = 7;
  pattern.nScanPixelSize = 2;
  pattern.strPatternFile = "fm7.bin";
  model.aPatternInfoList.Append(pattern);
  model.commandSet.strInitialize = "\x1B@\x1B(R\x08";
  // The explicit length of 6 keeps the zero byte and what follows it. Built from the literal
  // alone, the string would end after the first \x01.
  model.commandSet.strPrintHeader = std::string("\x1B(G\x01\x00\x01", 6);
  model.commandSet.strCancel = "\\cancel\"&'<>\xFF";
  model.commandSet.strSheetCut = "CUT;";
  for (int m = 0; m < 2; ++m) {
    deviceseries::MediaInfo medium;
    medium.strMediaName[0] = m == 0 ? "Glossy Vinyl" : "Backlit Film";
    medium.strMediaName[4] = "Gl\xC3\xA4nzendes Vinyl";
    medium.strBaseMediaName[0] = "Vinyl";
    deviceseries::PermissionSet permission;
    permission.nPermissionIndex = 10 + m;
    permission.anInkConfigIndexList.Append(1);
    permission.nResolutionIndex = 2;
    permission.nModeIndex = 3;
    permission.eDirection = (2u << 16) | 3u;
    permission.eScreen = 8;
    permission.screenOption.nLineCount = 45;
    // Four angles for the four input channels of separation 4. A count that does not fit would be
    // adjusted when read back, and the second write would differ from the first.
    for (const float angle : {15.0f, 75.0f, 0.0f, 45.0f}) permission.screenOption.flDegrees.Append(angle);
    permission.anVControlIndexList.Append(1);
    permission.anFMPatternIndexList.Append(7);
    permission.nSeparationIndex = 4;
    deviceseries::CalibrationInfo calibration{};
    calibration.nOutputLimit = 95;
    for (size_t i = 0; i < calibration.density.size(); ++i) {
      // Products such as 0.1 times 3 have no exact binary form, so the round trip also shows that
      // the written decimal text reads back to a value that is written the same way.
      calibration.density[i] = 0.1f * static_cast<float>(i);
      calibration.lab[i] = {100.0f - static_cast<float>(i), -1.5f, 2.25f};
    }
    permission.aCalibrationInfoList.Append(calibration);
    permission.strPrinterProfile = "glossy_720.icc";
    permission.bRecommended = true;
    permission.bVisiblePermission = m == 0;
    permission.strNextPermissionIndex = "11";
    medium.aPermissionSetList.Append(permission);
    deviceseries::QualityInfo quality;
    quality.nQualityLevel = 1;
    quality.strQualityName[0] = "Standard";
    quality.anPermissionIndexList.Append(10 + m);
    quality.bVisibleQuality = false;
    medium.aQualityInfoList.Append(quality);
    medium.nDryTime = 30;
    medium.nVacuumPower = 2;
    // Two values for the two models, so the writer neither cuts nor pads this list.
    medium.aflFeedCalibration.Append(0.125f);
    medium.aflFeedCalibration.Append(-0.25f);
    medium.nDryHeater = 40;
    medium.flCutOffset = 0.3f;
    medium.TimeStamp = {2016, 6, 10, 12, 30, 15, 250};
    medium.bVisibleMedia = m == 0;
    medium.bHideUnrecommendedMode = 0;
    medium.nHalfCutForce = 25;
    model.aMediaInfoList.Append(medium);
  }
  deviceseries::PrintChartFileInfoSet chart;
  chart.nIndex = 1;
  chart.strCalibrationFileName = "cal.prn";
  chart.strTestPrintFileName = "test.prn";
  model.aPrintChartFileInfoSetList.Append(chart);
  deviceseries::InkVolumeInfo volume;
  volume.nInkVolumeIndex = 1;
  volume.astrInkVolumeList.Append("4");
  volume.astrInkVolumeList.Append("7.5");
  model.aInkVolumeInfoList.Append(volume);
  for (int i = 0; i < xmlio::kLanguageCount; ++i) {
    model.strFirmwareDownloadURL[static_cast<size_t>(i)] = "https://fw.example/?lang=" + std::to_string(i) + "&x=<1>";
  }
  return model;
}

// Compares two written texts, not two models, because writing fills empty names with the English
// one: language 12 of the second medium starts empty and comes back as "Backlit Film". The second
// write must change nothing further.
TEST(DeviceSeries, RichDocumentRoundTripsByteForByte) {
  DeviceSeriesModel model = RichModel();
  const std::string first = Write(model);
  DeviceSeriesModel back = Read(first);
  const std::string second = Write(back);
  EXPECT_EQ(second, first);
  EXPECT_EQ(back.commandSet.strPrintHeader, model.commandSet.strPrintHeader);
  EXPECT_EQ(back.aMediaInfoList[1].strMediaName[4], model.aMediaInfoList[1].strMediaName[4]);
  EXPECT_EQ(back.aMediaInfoList[1].strMediaName[12], "Backlit Film") << "empty languages are written as English";
  EXPECT_EQ(back.strFirmwareDownloadURL, model.strFirmwareDownloadURL);
}

// Parses the written text with pugixml, saves it raw and expects the same bytes, which ties the
// writer's escaping and its empty elements to pugixml's own form.
TEST(DeviceSeries, WrittenDocumentIsWhatPugixmlSavesOfIt) {
  DeviceSeriesModel model = RichModel();
  for (const std::string& written : {Write(model), [] {
                                       DeviceSeriesModel empty;
                                       return Write(empty);
                                     }()}) {
    pugi::xml_document document;
    // parse_full keeps comments, declarations and the like, and parse_ws_pcdata keeps text made up
    // of whitespace alone. With the default flags such parts would be dropped on loading and
    // missing from the saved text.
    ASSERT_TRUE(document.load_buffer(written.data(), written.size(), pugi::parse_full | pugi::parse_ws_pcdata));
    std::ostringstream saved;
    document.save(saved, "", pugi::format_raw, pugi::encoding_utf8);
    EXPECT_EQ(saved.str(), written);
  }
}

// Line breaks and tabs between elements must not count as children, or they would shift the ones
// taken by position. The two UTF-16 forms go through a file with a byte order mark, and the reader
// is not told the encoding.
TEST(DeviceSeries, IndentedAndUtf16DocumentsReadLikeCompactOnes) {
  DeviceSeriesModel model = RichModel();
  const std::string compact = Write(model);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_buffer(compact.data(), compact.size()));
  testsupport::TempFolder folder;
  struct Case {
    const char* what;
    unsigned flags;
    pugi::xml_encoding encoding;
  };
  const Case cases[] = {
      {"indented", pugi::format_indent, pugi::encoding_utf8},
      {"indented with a byte order mark", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8},
      {"UTF-16 LE", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le},
      {"UTF-16 BE, indented", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf16_be},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Path("doc.dsr");
    ASSERT_TRUE(document.save_file(path.c_str(), "\t", c.flags, c.encoding)) << c.what;
    xmlio::DeviceSeriesIO2 io(path);
    DeviceSeriesModel read;
    ASSERT_TRUE(io.Read(read)) << c.what << ": " << io.LastError();
    EXPECT_EQ(Write(read), compact) << c.what;
  }
}

// XML parsers turn a raw \r\n or a lone \r into \n, so a carriage return lives through reading
// only when written as a character reference. The name holds both kinds, one before a line feed
// and one alone.
TEST(DeviceSeries, CarriageReturnsSurviveARoundTrip) {
  DeviceSeriesModel model;
  deviceseries::MediaInfo medium;
  medium.strMediaName[0] = "line one\r\nline two\rend";
  model.aMediaInfoList.Append(medium);
  model.strFirmwareDownloadURL[0] = "a\r\nb";
  const std::string written = Write(model);
  EXPECT_NE(written.find("line one&#13;\nline two&#13;end"), std::string::npos);
  DeviceSeriesModel back = Read(written);
  EXPECT_EQ(back.aMediaInfoList[0].strMediaName[0], medium.strMediaName[0]);
  EXPECT_EQ(back.strFirmwareDownloadURL[0], "a\r\nb");
  EXPECT_EQ(Write(back), written);
}

}  // namespace
