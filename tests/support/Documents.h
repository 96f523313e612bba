// Small device description documents for the tests: built from inline pieces (valid, odd and
// broken ones), and saved from a model through the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "xmlio/XmlWriter.h"

namespace testsupport {

// The eight record lists that open a DeviceSeries root, all empty.
inline const std::string kEightEmptyLists =
    "<aModelInfoList/><aInkInfoList/><aInkConfigInfoList/><aResolutionInfoList/><aModeInfoList/>"
    "<aSeparationInfoList/><aVControlPointList/><aPatternInfoList/>";

inline const char* const kCommandNames[9] = {"strInitialize", "strPrintHeader", "strPrintTailer",
                                             "strCutHeader",  "strCutTailer",   "strPageFeed",
                                             "strPageRewind", "strSheetCut",    "strCancel"};

// A <commandSet> with `count` children holding the given (escaped) texts; missing texts are empty.
inline std::string CommandSetElement(const std::vector<std::string>& texts = {}, int count = 9) {
  std::string out = "<commandSet>";
  for (int i = 0; i < count; ++i) {
    const std::string name = i < 9 ? kCommandNames[i] : "strExtra" + std::to_string(i);
    const std::string text = static_cast<size_t>(i) < texts.size() ? texts[static_cast<size_t>(i)] : "";
    out += text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
  }
  return out + "</commandSet>";
}

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A whole document with the given root children.
inline std::string DsrDocument(std::string_view children, std::string_view version = "3.3.0.0") {
  return kDeclaration + "<DeviceSeries strVersion=\"" + std::string(version) + "\">" + std::string(children) +
         "</DeviceSeries>";
}

// The ten required children: the eight lists, the command set and the media list holding `media`.
inline std::string RequiredChildren(std::string_view media = {}, std::string_view eightLists = kEightEmptyLists,
                                    std::string_view commandSet = {}) {
  return std::string(eightLists) + (commandSet.empty() ? CommandSetElement() : std::string(commandSet)) +
         "<aMediaInfoList>" + std::string(media) + "</aMediaInfoList>";
}

// A document holding only the ten required children.
inline std::string MinimalDocument(std::string_view media = {}, std::string_view version = "3.3.0.0") {
  return DsrDocument(RequiredChildren(media), version);
}

// One PermissionSet: the four positional children, then `named` children.
inline std::string PermissionSetElement(int separationIndex, std::string_view named = {}) {
  return "<PermissionSet><nPermissionIndex>1</nPermissionIndex><anInkConfigIndexList/>"
         "<nResolutionIndex>0</nResolutionIndex><nModeIndex>0</nModeIndex><nSeparationIndex>" +
         std::to_string(separationIndex) + "</nSeparationIndex>" + std::string(named) + "</PermissionSet>";
}

// A screenOption holding the given angles.
inline std::string ScreenAngles(const std::vector<std::string>& angles) {
  std::string out = "<screenOption><flDegrees>";
  for (size_t i = 0; i < angles.size(); ++i) {
    out += "<flDegree" + std::to_string(i) + ">" + angles[i] + "</flDegree" + std::to_string(i) + ">";
  }
  return out + "</flDegrees></screenOption>";
}

// One MediaInfo: the sixteen positional children, a TimeStamp, then the visibility.
inline std::string MediumElement(std::string_view englishName, bool visible, std::string_view permissionSets = {},
                                 std::string_view feedCalibration = {}) {
  return "<MediaInfo><strMediaName><English>" + std::string(englishName) +
         "</English></strMediaName><strBaseMediaName/><aPermissionSetList>" + std::string(permissionSets) +
         "</aPermissionSetList><aQualityInfoList/><nDefaultLevel>0</nDefaultLevel><nDryTime>0</nDryTime>"
         "<nVacuumPower>0</nVacuumPower><eHeadHeight>0</eHeadHeight><aflFeedCalibration>" +
         std::string(feedCalibration) +
         "</aflFeedCalibration><nPreHeater>0</nPreHeater><nPrintHeater>0</nPrintHeater><nDryHeater>0</nDryHeater>"
         "<nCutCount>0</nCutCount><nCutVelocity>0</nCutVelocity><nCutForce>0</nCutForce><flCutOffset>0</flCutOffset>"
         "<TimeStamp><year>2016</year><month>6</month><day>10</day><hour>0</hour><minute>0</minute><second>0</second>"
         "<ms>0</ms></TimeStamp><bVisibleMedia>" +
         std::string(visible ? "true" : "false") + "</bVisibleMedia></MediaInfo>";
}

// One InkInfo with the five positional children.
inline std::string InkElement(int index, std::string_view shortName) {
  return "<InkInfo><nInkIndex>" + std::to_string(index) + "</nInkIndex><strLongInkName/><strShortInkName>" +
         std::string(shortName) +
         "</strShortInkName><lightColor><R>0</R><G>0</G><B>0</B></lightColor><darkColor><R>0</R><G>0</G><B>0</B>"
         "</darkColor></InkInfo>";
}

// One SeparationInfo with its index and input channel inks.
inline std::string SeparationElement(int index, const std::vector<int>& inks = {}) {
  std::string out = "<SeparationInfo><nSeparationIndex>" + std::to_string(index) + "</nSeparationIndex>";
  if (!inks.empty()) {
    out += "<anInputChannelInkIndexList>";
    for (const int ink : inks) out += "<nInkIndex>" + std::to_string(ink) + "</nInkIndex>";
    out += "</anInputChannelInkIndexList>";
  }
  return out + "</SeparationInfo>";
}

// The eight lists with the given inks and separations in theirs.
inline std::string ListsWith(std::string_view inks, std::string_view separations) {
  return "<aModelInfoList/><aInkInfoList>" + std::string(inks) + "</aInkInfoList><aInkConfigInfoList/>"
         "<aResolutionInfoList/><aModeInfoList/><aSeparationInfoList>" + std::string(separations) +
         "</aSeparationInfoList><aVControlPointList/><aPatternInfoList/>";
}

// A document with two media, the first visible, the second hidden.
inline std::string TwoMediaDocument() {
  return MinimalDocument(MediumElement("Glossy Vinyl", true) + MediumElement("Matte Canvas", false));
}

// A document that does not read, and a piece of the reason the reader must give.
struct BadDocument {
  const char* what;
  std::string contents;
  std::string reason;
};

// Whole documents that must fail to read, each with a part of the message naming the fault.
inline std::vector<BadDocument> BadDocuments() {
  const std::string shortMedium =
      "<MediaInfo><strMediaName><English>Short</English></strMediaName><strBaseMediaName/><aPermissionSetList/>"
      "<aQualityInfoList/><nDefaultLevel>0</nDefaultLevel></MediaInfo>";
  const std::string shortCalibration =
      "<aCalibrationInfoList><CalibrationInfo><nOutputLimit>100</nOutputLimit><density><value>1</value>"
      "</density><lab/></CalibrationInfo></aCalibrationInfoList>";
  const std::string shortIndexArray =
      "<aInkConfigInfoList><InkConfigInfo><nInkConfigIndex>0</nInkConfigIndex><strInkConfigName/>"
      "<strFolderName>f</strFolderName><nInkIndexList><nInkIndex>1</nInkIndex></nInkIndexList></InkConfigInfo>"
      "</aInkConfigInfoList>";
  std::string eightWithShortIndexArray = kEightEmptyLists;
  eightWithShortIndexArray.replace(eightWithShortIndexArray.find("<aInkConfigInfoList/>"), 21, shortIndexArray);
  return {
      {"no DeviceSeries root", "<?xml version=\"1.0\"?><DeviceList strVersion=\"3.3.0.0\"/>",
       "XMLIO reader reports lexically conforming but invalid structured xml file"},
      {"no strVersion", "<DeviceSeries>" + RequiredChildren() + "</DeviceSeries>",
       "DeviceSeriesIO: Lacking version attribute"},
      {"nine children", DsrDocument(kEightEmptyLists + CommandSetElement()), "aMediaInfoList"},
      {"short MediaInfo", MinimalDocument(MediumElement("Fine", true) + shortMedium),
       "/DeviceSeries/aMediaInfoList/MediaInfo[2]"},
      {"short index array", DsrDocument(RequiredChildren({}, eightWithShortIndexArray)),
       "/DeviceSeries/aInkConfigInfoList/InkConfigInfo/nInkIndexList"},
      {"command set of eight", DsrDocument(RequiredChildren({}, kEightEmptyLists, CommandSetElement({}, 8))),
       "/DeviceSeries/commandSet"},
      {"bad escape", DsrDocument(RequiredChildren({}, kEightEmptyLists, CommandSetElement({"\\x1BE", "\\q"}))),
       "decodeEscapedString(): unrecognized escape sequence in /DeviceSeries/commandSet/strPrintHeader"},
      {"short CalibrationInfo", MinimalDocument(MediumElement("Cal", true, PermissionSetElement(1, shortCalibration))),
       "/DeviceSeries/aMediaInfoList/MediaInfo/aPermissionSetList/PermissionSet/aCalibrationInfoList/CalibrationInfo/density"},
      {"not XML", "this is not a device description\n", ":1:1: syntax error"},
      {"empty file", "", ":1:1: no element found"},
      {"truncated file", MinimalDocument().substr(0, 150), ":1:149: unclosed token"},
  };
}

// A medium of a saved document: its names, repeated over the thirteen languages, whether it is
// shown, and the calibration entries of its one permission set.
struct SavedMedium {
  std::vector<std::string> names;
  bool visible;
  int32_t calibrationEntries;
};

// The whole document the frame writes for `model`, stamped with `version`.
inline std::string WrittenDocument(deviceseries::DeviceSeriesModel& model, std::string_view version = "3.3.0.0") {
  xmlio::StringSink sink;
  xmlio::DeviceSeriesIO2 frame{std::string()};
  EXPECT_TRUE(frame.SaveTo(sink, model, version)) << frame.LastError();
  return sink.text;
}

// A document written from a model through the frame, byte for byte as a save gives it: one
// separation, index 1, of `inks` input channels, and `media`, each with one permission set of that
// separation.
inline std::string SavedDocument(int32_t inks, const std::vector<SavedMedium>& media, const std::string& version) {
  deviceseries::DeviceSeriesModel model;
  deviceseries::SeparationInfo separation;
  separation.nSeparationIndex = 1;
  for (int32_t ink = 0; ink < inks; ++ink) separation.anInputChannelInkIndexList.Append(ink);
  model.aSeparationInfoList.Append(separation);
  for (const SavedMedium& saved : media) {
    deviceseries::MediaInfo medium;
    for (size_t language = 0; language < 13; ++language) {
      medium.strMediaName[language] = saved.names[language % saved.names.size()];
    }
    medium.bVisibleMedia = saved.visible;
    deviceseries::PermissionSet permission;
    permission.nSeparationIndex = 1;
    for (int32_t i = 0; i < saved.calibrationEntries; ++i) permission.aCalibrationInfoList.Append(deviceseries::CalibrationInfo{});
    medium.aPermissionSetList.Append(permission);
    model.aMediaInfoList.Append(medium);
  }
  return WrittenDocument(model, version);
}

// The documents of the installer's update: a package's, the user's installed one with media of
// their own, and another package's that an earlier run may have left behind. The documents never
// change, so each is written once.

// A package with four input channels and two media, version 3.3.1.0.
inline const std::string& PackageDocument() {
  static const std::string document =
      SavedDocument(4, {{{"Glossy Vinyl"}, true, 4}, {{"Poster Paper"}, true, 4}}, "3.3.1.0");
  return document;
}

// The user's installed document (version 3.2.0.0, six input channels): it has hidden one of the
// package's media and added two of their own, one with six calibration entries.
inline const std::string& InstalledDocument() {
  static const std::string document = SavedDocument(6,
                                                    {{{"Glossy Vinyl"}, false, 6},
                                                     {{"マイ・キャンバス", "我的画布", "قماشي", "Мой холст"}, true, 6},
                                                     {{"Shop Window Film"}, false, 3}},
                                                    "3.2.0.0");
  return document;
}

// Another package's document, with twenty media of its own, none of them the user's.
inline const std::string& OtherPackageDocument() {
  static const std::string document = [] {
    std::vector<SavedMedium> media;
    for (int medium = 0; medium < 20; ++medium) media.push_back({{"Other Package Medium " + std::to_string(medium)}, true, 4});
    return SavedDocument(4, media, "3.3.0.0");
  }();
  return document;
}

}  // namespace testsupport
