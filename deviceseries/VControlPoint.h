// VControlPoint: variable-dot control values for the small, medium and large dots.
#pragma once

#include <cstdint>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

struct VControlPoint {
  int32_t nVControlIndex = 0;
  double dSmallStart = 0, dSmallPeak = 0, dSmallMax = 0, dSmallEnd = 0, dSmallEndMax = 0;
  double dMediumStart = 0, dMediumPeak = 0, dMediumMax = 0, dMediumEnd = 0, dMediumEndMax = 0;
  double dLargeStart = 0, dLargePeak = 0, dLargeMax = 0, dLargeEnd = 0, dLargeEndMax = 0;
};

// Reader and writer of <VControlPoint> elements; every child is optional and matched by name.
struct VControlPointIO {
  using Record = VControlPoint;
  static constexpr const char* kElement = "VControlPoint";
  static void Read(pugi::xml_node element, VControlPoint& record);
  static void Write(XmlWriter& writer, const VControlPoint& record, const char* name = kElement);
};

}  // namespace deviceseries
