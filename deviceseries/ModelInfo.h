// ModelInfo: one printer model of the family.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

// An entry of the two run-time lists of ModelInfo; not stored in documents.
struct ModelRuntimeEntry {
  std::string strFirst;
  std::string strSecond;
  uint64_t nFirst = 0;
  uint64_t nSecond = 0;
};

struct ModelInfo {
  std::string strLongModelName;
  std::string strMIBModelName;
  std::string strFolderName;
  double dMaxWidth = 0;
  int32_t nHeadNum = 0;
  std::array<int32_t, 24> nHeadPositionIndex{};
  std::array<int32_t, 24> nDefaultInkIndex{};
  bool bCutFeature = false;
  bool bHalfCutFeature = false;
  int32_t nHeaterFeature = 0;
  int32_t nHeadHeightMask = 0;
  std::string strStaticStatus;
  std::string strStaticExtraStatus;
  std::string strActiveStatus;
  std::string strPPDFile;
  double dCropMargin_mm = 0;
  double dCropSize_mm = 0;
  double dPageSpace_mm = 0;
  double dHWLeftMargin_mm = 0;
  double dHWRightMargin_mm = 0;
  double dHWTopMargin_mm = 0;
  double dHWBottomMargin_mm = 0;
  std::string strBMPFileName;
  int32_t nMaxCutSpeed = 0;
  std::string strExtension;
  // Run-time state of the RIP; copied with the record, never stored in documents.
  int32_t nRuntimeState = 0;
  std::string strRuntimeText;
  bool bRuntimeFlag1 = false;
  bool bRuntimeFlag2 = false;
  int32_t nMinimumScanSpeed = 250;
  int32_t nMaximumScanSpeed = 1000;
  int32_t nMinimumFeedSpeed = 1;
  int32_t nMaximumFeedSpeed = 50;
  int32_t nMinimumPageInterval_mm = 0;
  int32_t nMaximumPageInterval_mm = 200;
  int32_t nMinimumPreHeaterTemperature = 35;
  int32_t nMaximumPreHeaterTemperature = 50;
  int32_t nMinimumHeaterTemperature = 35;
  int32_t nMaximumHeaterTemperature = 50;
  int32_t nMinimumDrierTemperature = 35;
  int32_t nMaximumDrierTemperature = 50;
  double dMinimumFeedCalibration_mm = -2.0;
  double dMaximumFeedCalibration_mm = 2.0;
  int32_t nMinimumCutForce = 30;
  int32_t nMaximumCutForce = 300;
  int32_t nMinimumHalfCutForce = 1;
  int32_t nMaximumHalfCutForce = 80;
  float flMaximumCutOffset = 1.5f;
  RecordArray<ModelRuntimeEntry> aRuntimeList1;
  RecordArray<ModelRuntimeEntry> aRuntimeList2;
  int32_t nGetMethodType = 1;
  int32_t nScanSpeedType = 0;
  std::string strDllName;
  std::string strDriverName;
  std::string strRequiredFirmwareVersion;
  std::string strRecommendedFirmwareVersion;
  int32_t nRuntimeInteger2 = 3;
  int32_t nRuntimeInteger3 = 0;
  bool bRuntimeFlag3 = false;
  int32_t nNozzleCountPerHeadColumn = 0;
  float flNozzleResolution = 0;
  uint32_t nRuntimeValue = 0;
  int32_t nMinimumReturnScanSpeed = 0;
  int32_t nMaximumReturnScanSpeed = 0;
  double dMaxLength = 0;
  bool bOverlapCutPerCutPath = false;
  int32_t nUVLampCount = 0;
  bool bHBridgeFeature = false;
};

// <ModelInfo>: the required children by position, then the optional fields by name. The two
// firmware versions are written only when not empty.
template <> const RecordTable& TableOf<ModelInfo>();
using ModelInfoIO = RecordIO<ModelInfo>;

}  // namespace deviceseries
