// QualityInfo: one quality level offered for a medium.
#pragma once

#include <cstdint>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

struct QualityInfo {
  int32_t nQualityLevel = 0;
  LocalizedString strQualityName;
  // nPermissionIndex values of the permission sets of this level.
  RecordArray<int32_t> anPermissionIndexList;
  bool bVisibleQuality = true;
};

// Reader and writer of <QualityInfo> elements.
struct QualityInfoIO {
  using Record = QualityInfo;
  static constexpr const char* kElement = "QualityInfo";
  // Three children by position (fewer throw MissingNodeError), then bVisibleQuality by name.
  static void Read(pugi::xml_node element, QualityInfo& record);
  static void Write(XmlWriter& writer, const QualityInfo& record, const char* name = kElement);
};

}  // namespace deviceseries
