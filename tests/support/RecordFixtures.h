// Helpers shared by the record tests: reading a record from an inline XML fixture, writing one to a
// string, building fixture elements, and looking into written XML.
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/XmlWriter.h"

namespace recordtest {

// Parses `xml` the way documents are loaded; a fixture that is not well-formed fails the test.
inline std::unique_ptr<pugi::xml_document> Parse(std::string_view xml) {
  auto document = std::make_unique<pugi::xml_document>();
  std::string error;
  if (!xmlio::LoadDocumentFromBuffer(xml, *document, error)) {
    ADD_FAILURE() << "fixture does not parse: " << error << "\n" << xml;
  }
  return document;
}

// A freshly constructed record filled from the document element of `xml`. Reader errors propagate.
template <class IO>
typename IO::Record Read(std::string_view xml) {
  const auto document = Parse(xml);
  typename IO::Record record{};
  IO::Read(document->document_element(), record);
  return record;
}

// The element IO writes for `record`.
template <class IO>
std::string Write(const typename IO::Record& record) {
  xmlio::StringSink sink;
  xmlio::XmlWriter writer(sink);
  IO::Write(writer, record);
  writer.Finish();
  return sink.text;
}

// Read, then write again.
template <class IO>
std::string Rewrite(std::string_view xml) {
  return Write<IO>(Read<IO>(xml));
}

// <name>text</name>, or <name/> for an empty text. `text` is inserted as it stands (it may hold
// markup).
inline std::string El(std::string_view name, std::string_view text) {
  std::string out = "<" + std::string(name);
  if (text.empty()) return out + "/>";
  return out + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// A LocalizedString element with `text` for every language.
inline std::string Localized(std::string_view name, std::string_view text) {
  std::string children;
  for (int i = 0; i < xmlio::kLanguageCount; ++i) children += El(xmlio::LanguageName(i), text);
  return El(name, children);
}

// `count` children named `childName` (or value0, value1, ... when childName is empty) holding
// the numbers first, first + 1, ...
inline std::string Numbers(int count, int first = 0, std::string_view childName = {}) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string name = childName.empty() ? "value" + std::to_string(i) : std::string(childName);
    out += El(name, std::to_string(first + i));
  }
  return out;
}

// The element at `path` ("a/b/c", relative to the document element; "" for the document element).
inline pugi::xml_node NodeAt(const pugi::xml_document& document, std::string_view path) {
  pugi::xml_node node = document.document_element();
  return path.empty() ? node : node.first_element_by_path(std::string(path).c_str());
}

// Names of the children of the element at `path` in `xml`, in document order.
inline std::vector<std::string> ChildNames(std::string_view xml, std::string_view path = {}) {
  const auto document = Parse(xml);
  std::vector<std::string> names;
  for (pugi::xml_node child : NodeAt(*document, path).children()) names.push_back(child.name());
  return names;
}

// Text of the element at `path` in `xml`; "<absent>" when there is no such element.
inline std::string TextAt(std::string_view xml, std::string_view path) {
  const auto document = Parse(xml);
  const pugi::xml_node node = NodeAt(*document, path);
  return node ? std::string(node.child_value()) : std::string("<absent>");
}

// Whether the element at `path` exists in `xml`.
inline bool Has(std::string_view xml, std::string_view path) {
  const auto document = Parse(xml);
  return static_cast<bool>(NodeAt(*document, path));
}

// A node serialised compactly, as the writer gives it.
inline std::string Serialize(pugi::xml_node node) {
  struct Collect : pugi::xml_writer {
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
  } collect;
  node.print(collect, "", pugi::format_raw);
  return collect.text;
}

// The serialised form of the element at `path` in `xml`; "<absent>" when there is none.
inline std::string Fragment(std::string_view xml, std::string_view path) {
  const auto document = Parse(xml);
  const pugi::xml_node node = NodeAt(*document, path);
  return node ? Serialize(node) : std::string("<absent>");
}

// Children of a fixture element: name and inner XML, in document order.
using Children = std::vector<std::pair<std::string, std::string>>;

// An element holding `children`.
inline std::string Compose(std::string_view name, const Children& children) {
  std::string body;
  for (const auto& [childName, inner] : children) body += El(childName, inner);
  return El(name, body);
}

// The names of `children`.
inline std::vector<std::string> NamesOf(const Children& children) {
  std::vector<std::string> names;
  for (const auto& child : children) names.push_back(child.first);
  return names;
}

// The child `name` of `children`, to change it.
inline std::string& Child(Children& children, std::string_view name) {
  for (auto& child : children) {
    if (child.first == name) return child.second;
  }
  ADD_FAILURE() << "no child " << name;
  static std::string none;
  return none;
}

// An index array of 24 slots: four numbers from `first` on, then -1.
inline std::string IndexArrayText(int first) {
  std::string values;
  for (int i = 0; i < 24; ++i) values += El("value" + std::to_string(i), i < 4 ? std::to_string(first + i) : "-1");
  return values;
}

// All 58 children of a ModelInfo in writer order, as the writer gives them.
inline Children ModelInfoChildren() {
  return {
      {"strLongModelName", "Duravix UV-1600 &amp; Co"},
      {"strMIBModelName", "UV1600"},
      {"strFolderName", "UV1600"},
      {"dMaxWidth", "1625.000"},
      {"nHeadNum", "4"},
      {"nHeadPositionIndex", IndexArrayText(0)},
      {"nDefaultInkIndex", IndexArrayText(10)},
      {"bCutFeature", "true"},
      {"nHeaterFeature", "3"},
      {"nHeadHeightMask", "7"},
      {"strStaticStatus", "STATIC"},
      {"strStaticExtraStatus", ""},
      {"strActiveStatus", "ACTIVE"},
      {"strPPDFile", "uv1600.ppd"},
      {"dCropMargin_mm", "5.000"},
      {"dCropSize_mm", "0.500"},
      {"dPageSpace_mm", "10.000"},
      {"dHWLeftMargin_mm", "5.000"},
      {"dHWRightMargin_mm", "5.250"},
      {"dHWTopMargin_mm", "-1.000"},
      {"dHWBottomMargin_mm", "12.345"},
      {"strBMPFileName", "uv1600.bmp"},
      {"nMaxCutSpeed", "40"},
      {"strExtension", "00FFA0"},
      {"nMinimumPageInterval_mm", "2"},
      {"nMaximumPageInterval_mm", "300"},
      {"nMinimumScanSpeed", "200"},
      {"nMaximumScanSpeed", "900"},
      {"nMinimumFeedSpeed", "2"},
      {"nMaximumFeedSpeed", "40"},
      {"nMinimumPreHeaterTemperature", "30"},
      {"nMaximumPreHeaterTemperature", "55"},
      {"nMinimumHeaterTemperature", "31"},
      {"nMaximumHeaterTemperature", "56"},
      {"nMinimumDrierTemperature", "32"},
      {"nMaximumDrierTemperature", "57"},
      {"dMinimumFeedCalibration_mm", "-3.000"},
      {"dMaximumFeedCalibration_mm", "3.000"},
      {"nMinimumCutForce", "20"},
      {"nMaximumCutForce", "250"},
      {"flMaximumCutOffset", "1.250"},
      {"nGetMethodType", "2"},
      {"nScanSpeedType", "1"},
      {"strDllName", "duravix.dll"},
      {"strDriverName", "Duravix"},
      {"strRequiredFirmwareVersion", "0.00"},
      {"strRecommendedFirmwareVersion", "1.20"},
      {"nNozzleCountPerHeadColumn", "320"},
      {"flNozzleResolution", "150.000"},
      {"nMinimumReturnScanSpeed", "500"},
      {"nMaximumReturnScanSpeed", "1500"},
      {"dMaxLength", "50000.000"},
      {"bOverlapCutPerCutPath", "true"},
      {"nUVLampCount", "2"},
      {"bHBridgeFeature", "false"},
      {"bHalfCutFeature", "true"},
      {"nMinimumHalfCutForce", "5"},
      {"nMaximumHalfCutForce", "70"},
  };
}

// A PermissionSet as the writer gives it: eScreen 1 (no screenOption), bRecommended equal to
// bVisiblePermission (not written).
inline Children PermissionSetChildren(int index, int separation = 0) {
  return {{"nPermissionIndex", std::to_string(index)},
          {"anInkConfigIndexList", El("anInkConfigIndex", "0")},
          {"nResolutionIndex", "2"},
          {"nModeIndex", "3"},
          {"nPassmaskIndex", "1"},
          {"eDirection", "65537"},
          {"eScreen", "1"},
          {"anVControlIndexList", El("anVControlIndex", "0")},
          {"anFMPatternIndexList", ""},
          {"nSeparationIndex", std::to_string(separation)},
          {"aCalibrationInfoList", ""},
          {"nInkLimit", "280"},
          {"strPrinterProfile", "Duravix UV Gloss.icc"},
          {"nScanSpeed", "0"},
          {"nFeedSpeed", "0"},
          {"bVisiblePermission", "true"},
          {"nRealPassCount", "8"},
          {"strNextPermissionIndex", ""}};
}

// A QualityInfo as the writer gives it.
inline std::string QualityInfoXml(int level, const std::vector<int>& permissions) {
  std::string list;
  for (const int permission : permissions) list += El("anPermissionIndex", std::to_string(permission));
  return El("QualityInfo", El("nQualityLevel", std::to_string(level)) + Localized("strQualityName", "Standard") +
                               El("anPermissionIndexList", list) + El("bVisibleQuality", "true"));
}

// All 32 children of a MediaInfo as the writer gives them, with one feed calibration value.
inline Children MediaInfoChildren() {
  return {{"strMediaName", ""},  // replaced by Localized() in MediaInfoXml
          {"strBaseMediaName", ""},
          {"aPermissionSetList", Compose("PermissionSet", PermissionSetChildren(1)) +
                                     Compose("PermissionSet", PermissionSetChildren(2))},
          {"aQualityInfoList", QualityInfoXml(1, {1, 2})},
          {"nDefaultLevel", "1"},
          {"nDryTime", "30"},
          {"nVacuumPower", "3"},
          {"eHeadHeight", "1"},
          {"aflFeedCalibration", El("value", "0.125")},
          {"nPreHeater", "35"},
          {"nPrintHeater", "40"},
          {"nDryHeater", "45"},
          {"nCutCount", "1"},
          {"nCutVelocity", "20"},
          {"nCutForce", "120"},
          {"flCutOffset", "0.250"},
          {"TimeStamp", El("year", "2016") + El("month", "6") + El("day", "10") + El("hour", "0") +
                            El("minute", "0") + El("second", "0") + El("ms", "0")},
          {"bVisibleMedia", "true"},
          {"bCuttingMedia", "true"},
          {"bUpdateNeeded", "false"},
          {"nInputRoute", "0"},
          {"bPreHeaterEnable", "true"},
          {"bPrinterHeaterEnable", "true"},
          {"bDrierEnable", "true"},
          {"nMediaAttribute", "0"},
          {"bHideUnrecommendedMode", "true"},
          {"flNormalCutForceRange", "0.500"},
          {"flDeepCutForceRange", "50.000"},
          {"nDeepCutForce", "170.000"},
          {"nHalfCutForce", "0.000"},
          {"nOverPrintCount", "1"},
          {"bUseDensityCalibration", "false"}};
}

// A MediaInfo element of `children`; strMediaName gets `name` in every language and
// strBaseMediaName stays empty.
inline std::string MediaInfoXml(const Children& children, std::string_view name = "PVC Gloss") {
  std::string body;
  for (const auto& [childName, inner] : children) {
    if (childName == "strMediaName") body += Localized(childName, name);
    else if (childName == "strBaseMediaName") body += Localized(childName, "");
    else body += El(childName, inner);
  }
  return El("MediaInfo", body);
}

// Reading `xml` with IO throws MissingNodeError whose message names `field`.
template <class IO>
void ExpectMissing(std::string_view xml, std::string_view field) {
  try {
    Read<IO>(xml);
    ADD_FAILURE() << "expected a missing " << field << " in\n" << xml;
  } catch (const xmlio::MissingNodeError& error) {
    EXPECT_EQ(error.code(), xmlio::kMissingNodeCode);
    EXPECT_NE(std::string(error.what()).find(field), std::string::npos) << error.what();
  }
}

}  // namespace recordtest
