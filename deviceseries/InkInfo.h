// InkInfo (one ink) and InkConfigInfo (one ink configuration of 24 slots).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

// A display colour.
struct RGBColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
};

struct InkInfo {
  int32_t nInkIndex = 0;
  LocalizedString strLongInkName;
  std::string strShortInkName;
  RGBColor lightColor;
  RGBColor darkColor;
  float flPrice = 0.0f;
  int32_t nCapacity = 0;
};

struct InkConfigInfo {
  int32_t nInkConfigIndex = 0;
  LocalizedString strInkConfigName;
  std::string strFolderName;
  std::array<int32_t, 24> nInkIndexList{};
};

// Reader and writer of the <lightColor> and <darkColor> elements: R, G, B by position, each
// keeping the low 8 bits of the integer read.
struct RGBColorIO {
  using Record = RGBColor;
  static constexpr const char* kElement = "lightColor";
  static void Read(pugi::xml_node element, RGBColor& record);
  static void Write(XmlWriter& writer, const RGBColor& record, const char* name);
};

// Reader and writer of <InkInfo> elements.
struct InkInfoIO {
  using Record = InkInfo;
  static constexpr const char* kElement = "InkInfo";
  // Five children by position (fewer throw MissingNodeError), then flPrice and nCapacity by name.
  static void Read(pugi::xml_node element, InkInfo& record);
  static void Write(XmlWriter& writer, const InkInfo& record, const char* name = kElement);
};

// Reader and writer of <InkConfigInfo> elements.
struct InkConfigInfoIO {
  using Record = InkConfigInfo;
  static constexpr const char* kElement = "InkConfigInfo";
  // Four children by position (fewer throw MissingNodeError); later children are ignored.
  static void Read(pugi::xml_node element, InkConfigInfo& record);
  static void Write(XmlWriter& writer, const InkConfigInfo& record, const char* name = kElement);
};

}  // namespace deviceseries
