// MediaInfo: one print medium, with its permitted print configurations and quality levels.
#pragma once

#include <cstdint>

#include "deviceseries/PermissionSet.h"
#include "deviceseries/QualityInfo.h"
#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct TimeStamp {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint16_t ms = 0;
};

struct MediaInfo {
  LocalizedString strMediaName;
  LocalizedString strBaseMediaName;
  RecordArray<PermissionSet> aPermissionSetList;
  RecordArray<QualityInfo> aQualityInfoList;
  int32_t nDefaultLevel = 0;
  int32_t nDryTime = 0;
  int32_t nVacuumPower = 0;
  int32_t eHeadHeight = 0;
  // One entry per ModelInfo record of the document.
  RecordArray<float> aflFeedCalibration;
  int32_t nPreHeater = 0;
  int32_t nPrintHeater = 0;
  int32_t nDryHeater = 0;
  int32_t nCutCount = 0;
  int32_t nCutVelocity = 0;
  int32_t nCutForce = 0;
  float flCutOffset = 0;
  deviceseries::TimeStamp TimeStamp;
  bool bVisibleMedia = true;
  bool bCuttingMedia = true;
  bool bUpdateNeeded = false;
  int32_t nInputRoute = 0;
  bool bPreHeaterEnable = true;
  bool bPrinterHeaterEnable = true;
  bool bDrierEnable = true;
  int32_t nMediaAttribute = 0;
  // A 32-bit boolean: 0 or 1.
  int32_t bHideUnrecommendedMode = 1;
  float flNormalCutForceRange = 0.5f;
  float flDeepCutForceRange = 50.0f;
  int32_t nDeepCutForce = 170;
  int32_t nHalfCutForce = 0;
  int32_t nOverPrintCount = 1;
  bool bUseDensityCalibration = false;
};

// <TimeStamp>: year to ms by position, each keeping the member's low bits of the integer read.
template <> const RecordTable& TableOf<TimeStamp>();
using TimeStampIO = RecordIO<TimeStamp>;

// <MediaInfo>: the required children by position, the TimeStamp by position when there is a child
// left for it, then the optional fields by name.
template <> const RecordTable& TableOf<MediaInfo>();
using MediaInfoIO = RecordIO<MediaInfo>;

}  // namespace deviceseries
