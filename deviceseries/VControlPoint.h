// VControlPoint: variable-dot control values for the small, medium and large dots.
#pragma once

#include <cstdint>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct VControlPoint {
  int32_t nVControlIndex = 0;
  double dSmallStart = 0, dSmallPeak = 0, dSmallMax = 0, dSmallEnd = 0, dSmallEndMax = 0;
  double dMediumStart = 0, dMediumPeak = 0, dMediumMax = 0, dMediumEnd = 0, dMediumEndMax = 0;
  double dLargeStart = 0, dLargePeak = 0, dLargeMax = 0, dLargeEnd = 0, dLargeEndMax = 0;
};

// <VControlPoint>: every child optional and matched by name.
template <> const RecordTable& TableOf<VControlPoint>();
using VControlPointIO = RecordIO<VControlPoint>;

}  // namespace deviceseries
