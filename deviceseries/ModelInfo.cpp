#include "deviceseries/ModelInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

using R = ModelInfo;

bool HasRequiredFirmwareVersion(const R& record) { return !record.strRequiredFirmwareVersion.empty(); }
bool HasRecommendedFirmwareVersion(const R& record) { return !record.strRecommendedFirmwareVersion.empty(); }

// Values a record read from a document has unless the document names them.
void SetReadDefaults(R& record) {
  record.nMaxCutSpeed = 60;
  record.nRuntimeState = 0;
  record.strRequiredFirmwareVersion.clear();
  record.strRecommendedFirmwareVersion.clear();
  record.nMinimumReturnScanSpeed = 1000;
  record.nMaximumReturnScanSpeed = 1000;
}

constexpr auto kFields = Fields(
    Required(
    DSR_FIELD(R, strLongModelName),
    DSR_FIELD(R, strMIBModelName),
    DSR_FIELD(R, strFolderName),
    DSR_FIELD(R, dMaxWidth),
    DSR_FIELD(R, nHeadNum),
    DSR_FIELD(R, nHeadPositionIndex),
    DSR_FIELD(R, nDefaultInkIndex),
    DSR_FIELD(R, bCutFeature),
    DSR_FIELD_AS(R, nHeaterFeature, IntegerReadAsReal),
    DSR_FIELD(R, nHeadHeightMask),
    DSR_FIELD(R, strStaticStatus),
    DSR_FIELD(R, strStaticExtraStatus),
    DSR_FIELD(R, strActiveStatus),
    DSR_FIELD(R, strPPDFile),
    DSR_FIELD(R, dCropMargin_mm),
    DSR_FIELD(R, dCropSize_mm),
    DSR_FIELD(R, dPageSpace_mm),
    DSR_FIELD(R, dHWLeftMargin_mm),
    DSR_FIELD(R, dHWRightMargin_mm),
    DSR_FIELD(R, dHWTopMargin_mm),
    DSR_FIELD(R, dHWBottomMargin_mm)),
    Named(
    DSR_FIELD(R, strBMPFileName),
    DSR_FIELD(R, nMaxCutSpeed),
    DSR_FIELD(R, strExtension),
    DSR_FIELD(R, nMinimumPageInterval_mm),
    DSR_FIELD(R, nMaximumPageInterval_mm),
    DSR_FIELD(R, nMinimumScanSpeed),
    DSR_FIELD(R, nMaximumScanSpeed),
    DSR_FIELD(R, nMinimumFeedSpeed),
    DSR_FIELD(R, nMaximumFeedSpeed),
    DSR_FIELD(R, nMinimumPreHeaterTemperature),
    DSR_FIELD(R, nMaximumPreHeaterTemperature),
    DSR_FIELD(R, nMinimumHeaterTemperature),
    DSR_FIELD(R, nMaximumHeaterTemperature),
    DSR_FIELD(R, nMinimumDrierTemperature),
    DSR_FIELD(R, nMaximumDrierTemperature),
    DSR_FIELD(R, dMinimumFeedCalibration_mm),
    DSR_FIELD(R, dMaximumFeedCalibration_mm),
    DSR_FIELD(R, nMinimumCutForce),
    DSR_FIELD(R, nMaximumCutForce),
    DSR_FIELD(R, flMaximumCutOffset),
    DSR_FIELD(R, nGetMethodType),
    DSR_FIELD(R, nScanSpeedType),
    DSR_FIELD(R, strDllName),
    DSR_FIELD(R, strDriverName),
    DSR_FIELD(R, strRequiredFirmwareVersion).When<HasRequiredFirmwareVersion>(),
    DSR_FIELD(R, strRecommendedFirmwareVersion).When<HasRecommendedFirmwareVersion>(),
    DSR_FIELD(R, nNozzleCountPerHeadColumn),
    DSR_FIELD(R, flNozzleResolution),
    DSR_FIELD(R, nMinimumReturnScanSpeed),
    DSR_FIELD(R, nMaximumReturnScanSpeed),
    DSR_FIELD(R, dMaxLength),
    DSR_FIELD(R, bOverlapCutPerCutPath),
    DSR_FIELD(R, nUVLampCount),
    DSR_FIELD(R, bHBridgeFeature),
    DSR_FIELD(R, bHalfCutFeature),
    DSR_FIELD(R, nMinimumHalfCutForce),
    DSR_FIELD(R, nMaximumHalfCutForce)));

}  // namespace

DSR_TABLE(ModelInfo, Table<R, SetReadDefaults>("ModelInfo", kFields))

}  // namespace deviceseries
