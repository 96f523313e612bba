/*
 * Maps a printer model's description to and from XML: a long run of required children matched by
 * position, followed by optional ones matched by name. Some optional members get a fixed value for
 * documents that do not name them. The two firmware versions are the only fields written
 * conditionally, and their read default and write condition are made to agree, so that a missing
 * version stays missing when the model is written again.
 */
#include "deviceseries/ModelInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

using R = ModelInfo;

// An empty string stands for no version, so no element is written for it. This and the next
// predicate are given to the field table as write conditions.
bool HasRequiredFirmwareVersion(const R& record) { return !record.strRequiredFirmwareVersion.empty(); }
bool HasRecommendedFirmwareVersion(const R& record) { return !record.strRecommendedFirmwareVersion.empty(); }

// Values a record read from a document has unless the document names them.
void SetReadDefaults(R& record) {
  // These must be set before the named fields are read, or they would replace the document's own
  // values.
  record.nMaxCutSpeed = 60;
  record.nRuntimeState = 0;
  // Cleared so that a version the document lacks reads as empty, which is the state the write
  // conditions above test for.
  record.strRequiredFirmwareVersion.clear();
  record.strRecommendedFirmwareVersion.clear();
  // The two return speeds default independently: a document that names only a minimum of 800 gives
  // 800 and 1000. Nothing here checks that the minimum stays below the maximum.
  record.nMinimumReturnScanSpeed = 1000;
  record.nMaximumReturnScanSpeed = 1000;
}

// The required part mirrors the order of the children in the document, so a field added there
// shifts all that follow it. A new optional field belongs in the named part, where documents
// without it can still be read.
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
    DSR_FIELD(R, strBMPFileName).Always(),
    DSR_FIELD(R, nMaxCutSpeed).Always(),
    DSR_FIELD(R, strExtension).Always(),
    DSR_FIELD(R, nMinimumPageInterval_mm).Always(),
    DSR_FIELD(R, nMaximumPageInterval_mm).Always(),
    DSR_FIELD(R, nMinimumScanSpeed).Always(),
    DSR_FIELD(R, nMaximumScanSpeed).Always(),
    DSR_FIELD(R, nMinimumFeedSpeed).Always(),
    DSR_FIELD(R, nMaximumFeedSpeed).Always(),
    DSR_FIELD(R, nMinimumPreHeaterTemperature).Always(),
    DSR_FIELD(R, nMaximumPreHeaterTemperature).Always(),
    DSR_FIELD(R, nMinimumHeaterTemperature).Always(),
    DSR_FIELD(R, nMaximumHeaterTemperature).Always(),
    DSR_FIELD(R, nMinimumDrierTemperature).Always(),
    DSR_FIELD(R, nMaximumDrierTemperature).Always(),
    DSR_FIELD(R, dMinimumFeedCalibration_mm).Always(),
    DSR_FIELD(R, dMaximumFeedCalibration_mm).Always(),
    DSR_FIELD(R, nMinimumCutForce).Always(),
    DSR_FIELD(R, nMaximumCutForce).Always(),
    DSR_FIELD(R, flMaximumCutOffset).Always(),
    DSR_FIELD(R, nGetMethodType).Always(),
    DSR_FIELD(R, nScanSpeedType).Always(),
    DSR_FIELD(R, strDllName).Always(),
    DSR_FIELD(R, strDriverName).Always(),
    DSR_FIELD(R, strRequiredFirmwareVersion).When<HasRequiredFirmwareVersion>(),
    DSR_FIELD(R, strRecommendedFirmwareVersion).When<HasRecommendedFirmwareVersion>(),
    DSR_FIELD(R, nNozzleCountPerHeadColumn).Always(),
    DSR_FIELD(R, flNozzleResolution).Always(),
    DSR_FIELD(R, nMinimumReturnScanSpeed).Always(),
    DSR_FIELD(R, nMaximumReturnScanSpeed).Always(),
    DSR_FIELD(R, dMaxLength).Always(),
    DSR_FIELD(R, bOverlapCutPerCutPath).Always(),
    DSR_FIELD(R, nUVLampCount).Always(),
    DSR_FIELD(R, bHBridgeFeature).Always(),
    DSR_FIELD(R, bHalfCutFeature).Always(),
    DSR_FIELD(R, nMinimumHalfCutForce).Always(),
    DSR_FIELD(R, nMaximumHalfCutForce).Always()));

}  // namespace

// No key is declared for this record, unlike the tables for modes, media and ink volumes.
DSR_TABLE(ModelInfo, Table<R, SetReadDefaults>("ModelInfo", kFields))

}  // namespace deviceseries
