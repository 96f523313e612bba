// QualityInfo: one quality level offered for a medium.
#pragma once

#include <cstdint>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct QualityInfo {
  int32_t nQualityLevel = 0;
  LocalizedString strQualityName;
  // nPermissionIndex values of the permission sets of this level.
  RecordArray<int32_t> anPermissionIndexList;
  bool bVisibleQuality = true;
};

// <QualityInfo>: the required children by position, then bVisibleQuality by name.
template <> const RecordTable& TableOf<QualityInfo>();
using QualityInfoIO = RecordIO<QualityInfo>;

}  // namespace deviceseries
