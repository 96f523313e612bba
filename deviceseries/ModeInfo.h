// ModeInfo: one print mode, with the UV lamp powers of its two lamp positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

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

// <UVLampPower>, an entry of aUVLampPowerList: nForwardPower and nBackwardPower by name, each
// taken only within 0 to 100. The entry's "position" attribute (0 or 1) says which lamp position
// it sets; the list reads and writes it.
template <> const RecordTable& TableOf<UVLampPower>();

// <ModeInfo>: the required children by position, then the optional fields by name. The lamp powers
// are written only when one of them differs from its reference power.
template <> const RecordTable& TableOf<ModeInfo>();
using ModeInfoIO = RecordIO<ModeInfo>;

}  // namespace deviceseries
