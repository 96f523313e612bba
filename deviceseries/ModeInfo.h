// ModeInfo: one print mode, with the UV lamp powers of its two lamp positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

// The lamp powers of one lamp position. The reference power is the value that counts as
// unchanged; it is set by construction and never copied.
struct UVLampPower {
  UVLampPower() = default;
  UVLampPower(const UVLampPower& other) : nForwardPower(other.nForwardPower), nBackwardPower(other.nBackwardPower) {}
  UVLampPower& operator=(const UVLampPower& other) {
    nForwardPower = other.nForwardPower;
    nBackwardPower = other.nBackwardPower;
    return *this;
  }

  int32_t nReferencePower = 100;
  int32_t nForwardPower = 100;
  int32_t nBackwardPower = 100;
};

struct ModeInfo {
  int32_t nModeIndex = 0;
  std::string strModeName;
  int32_t nInkNum = 0;
  std::array<int32_t, 24> nInkIndexList{};
  int32_t nBitsPerPixel = 0;
  int32_t nDotType = 0;
  std::string strDotSize;
  std::string strNozzleMask;
  int32_t nPassesPerLine = 0;
  std::string strPJLOption;
  float flFeedResolutionPerPass = 180.0f;
  int32_t nInkVolumeIndex = -1;
  int32_t nNozzleMaskCount = 0;
  int32_t nEmptyPathLength = 0;
  int32_t nAdditionalPrintingTime = 0;
  // Indexed by lamp position 0 and 1.
  std::array<UVLampPower, 2> aUVLampPowerList;
};

// Reader and writer of <ModeInfo> elements.
struct ModeInfoIO {
  using Record = ModeInfo;
  static constexpr const char* kElement = "ModeInfo";
  // Seven children by position (fewer throw MissingNodeError), then the optional fields by name.
  static void Read(pugi::xml_node element, ModeInfo& record);
  // The lamp powers are written only when one of them differs from its reference power.
  static void Write(XmlWriter& writer, const ModeInfo& record, const char* name = kElement);
};

// Reader and writer of one <UVLampPower> element.
struct UVLampPowerIO {
  // Reads a position (0 or 1) and the two powers (0 to 100; others leave 100). Returns false, storing
  // nothing, when the position attribute is missing or out of range.
  static bool Read(pugi::xml_node element, UVLampPower& slot, int32_t& position);
  static void Write(XmlWriter& writer, const UVLampPower& slot, int32_t position);
};

}  // namespace deviceseries
