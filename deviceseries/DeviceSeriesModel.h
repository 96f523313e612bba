// DeviceSeriesModel: the whole device description document in memory.
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/InkInfo.h"
#include "deviceseries/InkVolumeInfo.h"
#include "deviceseries/MediaInfo.h"
#include "deviceseries/ModeInfo.h"
#include "deviceseries/ModelInfo.h"
#include "deviceseries/PrintChartFileInfoSet.h"
#include "deviceseries/RecordArray.h"
#include "deviceseries/ResolutionInfo.h"
#include "deviceseries/SeparationInfo.h"
#include "deviceseries/VControlPoint.h"

namespace deviceseries {

// The printer command strings: byte strings that may hold control bytes and zero bytes.
struct CommandSet {
  std::string strInitialize;
  std::string strPrintHeader;
  std::string strPrintTailer;
  std::string strCutHeader;
  std::string strCutTailer;
  std::string strPageFeed;
  std::string strPageRewind;
  std::string strSheetCut;
  std::string strCancel;
};

struct DeviceSeriesModel {
  RecordArray<ModelInfo> aModelInfoList;
  RecordArray<InkInfo> aInkInfoList;
  RecordArray<InkConfigInfo> aInkConfigInfoList;
  RecordArray<ResolutionInfo> aResolutionInfoList;
  RecordArray<ModeInfo> aModeInfoList;
  RecordArray<SeparationInfo> aSeparationInfoList;
  RecordArray<VControlPoint> aVControlPointList;
  RecordArray<PatternInfo> aPatternInfoList;
  CommandSet commandSet;
  RecordArray<MediaInfo> aMediaInfoList;
  RecordArray<PrintChartFileInfoSet> aPrintChartFileInfoSetList;
  RecordArray<InkVolumeInfo> aInkVolumeInfoList;
  LocalizedString strFirmwareDownloadURL;
  // Not part of the document: the bytes of the documents read into this model (a merge adds the
  // installed document's), which bound what a write of it may produce (Limits.h).
  uint64_t nSourceBytes = 0;
};

}  // namespace deviceseries
