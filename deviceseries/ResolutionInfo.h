// ResolutionInfo (one print resolution) and PatternInfo (one FM screening pattern).
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

struct ResolutionInfo {
  int32_t nResolutionIndex = 0;
  LocalizedString strResolutionName;
  float flScanResolution = 0.0f;
  float flFeedResolution = 0.0f;
};

struct PatternInfo {
  int32_t nFMPatternIndex = 0;
  int32_t nScanPixelSize = 0;
  int32_t nFeedPixelSize = 0;
  std::string strPatternFile;
};

// Reader and writer of <ResolutionInfo> elements: four children by position.
struct ResolutionInfoIO {
  using Record = ResolutionInfo;
  static constexpr const char* kElement = "ResolutionInfo";
  // Throws MissingNodeError with fewer than four children; later children are ignored.
  static void Read(pugi::xml_node element, ResolutionInfo& record);
  static void Write(XmlWriter& writer, const ResolutionInfo& record, const char* name = kElement);
};

// Reader and writer of <PatternInfo> elements: four children by position.
struct PatternInfoIO {
  using Record = PatternInfo;
  static constexpr const char* kElement = "PatternInfo";
  // Throws MissingNodeError with fewer than four children; later children are ignored.
  static void Read(pugi::xml_node element, PatternInfo& record);
  static void Write(XmlWriter& writer, const PatternInfo& record, const char* name = kElement);
};

}  // namespace deviceseries
