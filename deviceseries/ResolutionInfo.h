// ResolutionInfo (one print resolution) and PatternInfo (one FM screening pattern).
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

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

// <ResolutionInfo>: all children by position; later children are ignored.
template <> const RecordTable& TableOf<ResolutionInfo>();
using ResolutionInfoIO = RecordIO<ResolutionInfo>;

// <PatternInfo>: all children by position; later children are ignored.
template <> const RecordTable& TableOf<PatternInfo>();
using PatternInfoIO = RecordIO<PatternInfo>;

}  // namespace deviceseries
