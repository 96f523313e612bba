// The device description document, written element by element in the order and value forms the
// format prescribes, in the shape the vendor delivers (ModelInfo ending after bHalfCutFeature,
// MediaInfo without nHalfCutForce, empty usOutputTable and aUVLampPowerList).
#include "Documents.h"
#include "XmlOut.h"

namespace payloadgen {

namespace {

void WriteLocalized(XmlOut& xml, const char* name, const Localized& text) {
  xml.Open(name);
  for (int language = 0; language < kLanguageCount; ++language) {
    xml.Leaf(kLanguageNames[static_cast<size_t>(language)], text[static_cast<size_t>(language)]);
  }
  xml.Close();
}

void WriteIndexArray(XmlOut& xml, const char* name, const SlotList& slots) {
  xml.Open(name);
  for (size_t i = 0; i < slots.size(); ++i) xml.Integer("value" + std::to_string(i), slots[i]);
  xml.Close();
}

void WriteIntegerList(XmlOut& xml, const char* name, const char* entry, const std::vector<int>& values) {
  if (values.empty()) {
    xml.Leaf(name, "");
    return;
  }
  xml.Open(name);
  for (int value : values) xml.Integer(entry, value);
  xml.Close();
}

void WriteModelInfo(XmlOut& xml, const ModelData& m) {
  xml.Open("ModelInfo");
  xml.Leaf("strLongModelName", m.longName);
  xml.Leaf("strMIBModelName", m.mibName);
  xml.Leaf("strFolderName", m.folderName);
  xml.Real("dMaxWidth", m.maxWidth);
  xml.Integer("nHeadNum", m.headNum);
  WriteIndexArray(xml, "nHeadPositionIndex", m.headPosition);
  WriteIndexArray(xml, "nDefaultInkIndex", m.defaultInk);
  xml.Boolean("bCutFeature", m.cutFeature);
  xml.Integer("nHeaterFeature", m.heaterFeature);
  xml.Integer("nHeadHeightMask", m.headHeightMask);
  xml.Leaf("strStaticStatus", m.staticStatus);
  xml.Leaf("strStaticExtraStatus", m.staticExtraStatus);
  xml.Leaf("strActiveStatus", m.activeStatus);
  xml.Leaf("strPPDFile", m.ppdFile);
  xml.Real("dCropMargin_mm", m.cropMargin);
  xml.Real("dCropSize_mm", m.cropSize);
  xml.Real("dPageSpace_mm", m.pageSpace);
  xml.Real("dHWLeftMargin_mm", m.leftMargin);
  xml.Real("dHWRightMargin_mm", m.rightMargin);
  xml.Real("dHWTopMargin_mm", m.topMargin);
  xml.Real("dHWBottomMargin_mm", m.bottomMargin);
  xml.Leaf("strBMPFileName", m.bmpFile);
  xml.Integer("nMaxCutSpeed", m.maxCutSpeed);
  xml.Leaf("strExtension", m.extension);
  xml.Integer("nMinimumPageInterval_mm", m.minPageInterval);
  xml.Integer("nMaximumPageInterval_mm", m.maxPageInterval);
  xml.Integer("nMinimumScanSpeed", m.minScanSpeed);
  xml.Integer("nMaximumScanSpeed", m.maxScanSpeed);
  xml.Integer("nMinimumFeedSpeed", m.minFeedSpeed);
  xml.Integer("nMaximumFeedSpeed", m.maxFeedSpeed);
  xml.Integer("nMinimumPreHeaterTemperature", m.minPreHeater);
  xml.Integer("nMaximumPreHeaterTemperature", m.maxPreHeater);
  xml.Integer("nMinimumHeaterTemperature", m.minHeater);
  xml.Integer("nMaximumHeaterTemperature", m.maxHeater);
  xml.Integer("nMinimumDrierTemperature", m.minDrier);
  xml.Integer("nMaximumDrierTemperature", m.maxDrier);
  xml.Real("dMinimumFeedCalibration_mm", m.minFeedCalibration);
  xml.Real("dMaximumFeedCalibration_mm", m.maxFeedCalibration);
  xml.Integer("nMinimumCutForce", m.minCutForce);
  xml.Integer("nMaximumCutForce", m.maxCutForce);
  xml.Real("flMaximumCutOffset", m.maxCutOffset);
  xml.Integer("nGetMethodType", m.getMethodType);
  xml.Integer("nScanSpeedType", m.scanSpeedType);
  xml.Leaf("strDllName", m.dllName);
  xml.Leaf("strDriverName", m.driverName);
  if (!m.requiredFirmware.empty()) xml.Leaf("strRequiredFirmwareVersion", m.requiredFirmware);
  if (!m.recommendedFirmware.empty()) xml.Leaf("strRecommendedFirmwareVersion", m.recommendedFirmware);
  xml.Integer("nNozzleCountPerHeadColumn", m.nozzleCount);
  xml.Real("flNozzleResolution", m.nozzleResolution);
  xml.Integer("nMinimumReturnScanSpeed", m.minReturnScanSpeed);
  xml.Integer("nMaximumReturnScanSpeed", m.maxReturnScanSpeed);
  xml.Real("dMaxLength", m.maxLength);
  xml.Boolean("bOverlapCutPerCutPath", m.overlapCut);
  xml.Integer("nUVLampCount", m.uvLampCount);
  xml.Boolean("bHBridgeFeature", m.hBridge);
  xml.Boolean("bHalfCutFeature", m.halfCutFeature);  // the delivered documents end here
  xml.Close();
}

void WriteColour(XmlOut& xml, const char* name, const std::array<int, 3>& rgb) {
  xml.Open(name);
  xml.Integer("R", rgb[0]);
  xml.Integer("G", rgb[1]);
  xml.Integer("B", rgb[2]);
  xml.Close();
}

void WriteInkInfo(XmlOut& xml, const InkData& ink) {
  xml.Open("InkInfo");
  xml.Integer("nInkIndex", ink.index);
  WriteLocalized(xml, "strLongInkName", ink.name);
  xml.Leaf("strShortInkName", ink.shortName);
  WriteColour(xml, "lightColor", ink.light);
  WriteColour(xml, "darkColor", ink.dark);
  xml.Real("flPrice", ink.price);
  xml.Integer("nCapacity", ink.capacity);
  xml.Close();
}

void WriteInkConfigInfo(XmlOut& xml, const InkConfigData& config) {
  xml.Open("InkConfigInfo");
  xml.Integer("nInkConfigIndex", config.index);
  WriteLocalized(xml, "strInkConfigName", config.name);
  xml.Leaf("strFolderName", config.folder);
  xml.Open("nInkIndexList");
  for (int ink : config.inks) xml.Integer("nInkIndex", ink);
  xml.Close();
  xml.Close();
}

void WriteResolutionInfo(XmlOut& xml, const ResolutionData& resolution) {
  xml.Open("ResolutionInfo");
  xml.Integer("nResolutionIndex", resolution.index);
  WriteLocalized(xml, "strResolutionName", resolution.name);
  xml.Real("flScanResolution", resolution.resolution.scan);
  xml.Real("flFeedResolution", resolution.resolution.feed);
  xml.Close();
}

void WriteModeInfo(XmlOut& xml, const ModeData& mode) {
  xml.Open("ModeInfo");
  xml.Integer("nModeIndex", mode.index);
  xml.Leaf("strModeName", mode.name);
  xml.Integer("nInkNum", mode.inkNum);
  WriteIndexArray(xml, "nInkIndexList", mode.inks);
  xml.Integer("nBitsPerPixel", mode.bitsPerPixel);
  xml.Integer("nDotType", mode.dotType);
  xml.Leaf("strDotSize", mode.dotSize);
  xml.Integer("nInkVolumeIndex", mode.inkVolumeIndex);
  xml.Leaf("strNozzleMask", mode.nozzleMask);
  xml.Integer("nPassesPerLine", mode.passes);
  xml.Leaf("strPJLOption", mode.pjlOption);
  xml.Real("flFeedResolutionPerPass", mode.feedResolutionPerPass);
  xml.Integer("nNozzleMaskCount", mode.nozzleMaskCount);
  xml.Integer("nEmptyPathLength", mode.emptyPathLength);
  xml.Integer("nAdditionalPrintingTime", mode.additionalPrintingTime);
  xml.Leaf("aUVLampPowerList", "");  // all lamps at full power
  xml.Close();
}

void WriteSeparationInfo(XmlOut& xml, const SeparationData& separation) {
  xml.Open("SeparationInfo");
  xml.Integer("nSeparationIndex", separation.index);
  WriteLocalized(xml, "strSeparationName", separation.name);
  xml.Integer("nOutputChannel", static_cast<long long>(separation.tables.size()));
  xml.Open("aSeparationTableList");
  for (const SeparationTableData& table : separation.tables) {
    xml.Open("SeparationTable");
    xml.Integer("nInputChannelNum", table.inputChannel);
    xml.Leaf("usOutputTable", "");  // types 0 and 3 carry no output table
    xml.Real("dStart", table.start);
    xml.Real("dPeak", table.peak);
    xml.Real("dMax", table.max);
    xml.Real("dEnd", table.end);
    xml.Real("dEndMax", table.endMax);
    xml.Integer("eType", table.type);
    xml.Leaf("strInputChannel", table.inputChannelName);
    xml.Integer("nInkIndex", table.inkIndex);
    xml.Integer("nHeadCount", table.headCount);
    xml.Close();
  }
  xml.Close();
  xml.Integer("nPrintChartFileInfoIndex", separation.printChartIndex);
  xml.Leaf("strInkLimitTableFile", separation.inkLimitFile);
  WriteIntegerList(xml, "anInputChannelInkIndexList", "nInkIndex", separation.inputInks);
  xml.Close();
}

void WriteVControlPoint(XmlOut& xml, const VControlData& point) {
  static const char* const kNames[15] = {
      "dSmallStart",  "dSmallPeak",  "dSmallMax",  "dSmallEnd",  "dSmallEndMax",
      "dMediumStart", "dMediumPeak", "dMediumMax", "dMediumEnd", "dMediumEndMax",
      "dLargeStart",  "dLargePeak",  "dLargeMax",  "dLargeEnd",  "dLargeEndMax"};
  xml.Open("VControlPoint");
  xml.Integer("nVControlIndex", point.index);
  for (size_t i = 0; i < point.values.size(); ++i) xml.Real(kNames[i], point.values[i]);
  xml.Close();
}

void WritePatternInfo(XmlOut& xml, const PatternData& pattern) {
  xml.Open("PatternInfo");
  xml.Integer("nFMPatternIndex", pattern.index);
  xml.Integer("nScanPixelSize", pattern.scanPixels);
  xml.Integer("nFeedPixelSize", pattern.feedPixels);
  xml.Leaf("strPatternFile", pattern.file);
  xml.Close();
}

void WriteCommandSet(XmlOut& xml, const std::array<std::string, 9>& commands) {
  static const char* const kNames[9] = {"strInitialize", "strPrintHeader", "strPrintTailer",
                                        "strCutHeader",  "strCutTailer",   "strPageFeed",
                                        "strPageRewind", "strSheetCut",    "strCancel"};
  xml.Open("commandSet");
  for (size_t i = 0; i < commands.size(); ++i) xml.Leaf(kNames[i], EscapeCommand(commands[i]));
  xml.Close();
}

void WriteCalibrationInfo(XmlOut& xml, const CalibrationData& calibration) {
  xml.Open("CalibrationInfo");
  xml.Integer("nOutputLimit", calibration.outputLimit);
  xml.Open("density");
  for (double value : calibration.density) xml.Real("value", value);
  xml.Close();
  xml.Open("lab");
  for (const Lab& lab : calibration.lab) {
    xml.Open("value");
    xml.Real("l", lab.L);
    xml.Real("a", lab.a);
    xml.Real("b", lab.b);
    xml.Close();
  }
  xml.Close();
  xml.Close();
}

void WritePermissionSet(XmlOut& xml, const PermissionData& p) {
  xml.Open("PermissionSet");
  xml.Integer("nPermissionIndex", p.index);
  WriteIntegerList(xml, "anInkConfigIndexList", "anInkConfigIndex", p.inkConfigs);
  xml.Integer("nResolutionIndex", p.resolution);
  xml.Integer("nModeIndex", p.mode);
  xml.Integer("nPassmaskIndex", p.passmask);
  xml.Integer("eDirection", p.direction);
  xml.Integer("eScreen", p.screen);
  if (p.screen == 8) {
    xml.Open("screenOption");
    xml.Boolean("bUseCustomSetting", p.customScreen);
    xml.Integer("nLineCount", p.lineCount);
    xml.Integer("eDotShape", p.dotShape);
    xml.Open("flDegrees");
    for (size_t i = 0; i < p.degrees.size(); ++i) xml.Real("flDegree" + std::to_string(i), p.degrees[i]);
    xml.Close();
    xml.Close();
  }
  WriteIntegerList(xml, "anVControlIndexList", "anVControlIndex", p.vcontrols);
  WriteIntegerList(xml, "anFMPatternIndexList", "anFMPatternIndex", p.patterns);
  xml.Integer("nSeparationIndex", p.separation);
  xml.Open("aCalibrationInfoList");
  for (const CalibrationData& calibration : p.calibration) WriteCalibrationInfo(xml, calibration);
  xml.Close();
  xml.Integer("nInkLimit", p.inkLimit);
  xml.Leaf("strPrinterProfile", p.printerProfile);
  xml.Integer("nScanSpeed", p.scanSpeed);
  xml.Integer("nFeedSpeed", p.feedSpeed);
  xml.Boolean("bVisiblePermission", p.visible);
  if (p.recommended != p.visible) xml.Boolean("bRecommended", p.recommended);
  xml.Integer("nRealPassCount", p.realPassCount);
  xml.Leaf("strNextPermissionIndex", "");
  xml.Close();
}

void WriteQualityInfo(XmlOut& xml, const QualityData& q) {
  xml.Open("QualityInfo");
  xml.Integer("nQualityLevel", q.level);
  WriteLocalized(xml, "strQualityName", q.name);
  WriteIntegerList(xml, "anPermissionIndexList", "anPermissionIndex", q.permissions);
  xml.Boolean("bVisibleQuality", q.visible);
  xml.Close();
}

void WriteMediaInfo(XmlOut& xml, const MediumData& m) {
  xml.Open("MediaInfo");
  WriteLocalized(xml, "strMediaName", m.name);
  WriteLocalized(xml, "strBaseMediaName", Localized{});
  xml.Open("aPermissionSetList");
  for (const PermissionData& p : m.permissions) WritePermissionSet(xml, p);
  xml.Close();
  xml.Open("aQualityInfoList");
  for (const QualityData& q : m.qualities) WriteQualityInfo(xml, q);
  xml.Close();
  xml.Integer("nDefaultLevel", m.defaultLevel);
  xml.Integer("nDryTime", m.dryTime);
  xml.Integer("nVacuumPower", m.vacuumPower);
  xml.Integer("eHeadHeight", m.headHeight);
  xml.Open("aflFeedCalibration");
  for (double value : m.feedCalibration) xml.Real("value", value);
  xml.Close();
  xml.Integer("nPreHeater", m.preHeater);
  xml.Integer("nPrintHeater", m.printHeater);
  xml.Integer("nDryHeater", m.dryHeater);
  xml.Integer("nCutCount", m.cutCount);
  xml.Integer("nCutVelocity", m.cutVelocity);
  xml.Integer("nCutForce", m.cutForce);
  xml.Real("flCutOffset", m.cutOffset);
  xml.Open("TimeStamp");
  xml.Integer("year", m.timeStamp.year);
  xml.Integer("month", m.timeStamp.month);
  xml.Integer("day", m.timeStamp.day);
  xml.Integer("hour", m.timeStamp.hour);
  xml.Integer("minute", m.timeStamp.minute);
  xml.Integer("second", m.timeStamp.second);
  xml.Integer("ms", m.timeStamp.ms);
  xml.Close();
  xml.Boolean("bVisibleMedia", m.visible);
  xml.Boolean("bCuttingMedia", m.cutting);
  xml.Boolean("bUpdateNeeded", m.updateNeeded);
  xml.Integer("nInputRoute", m.inputRoute);
  xml.Boolean("bPreHeaterEnable", m.preHeaterEnable);
  xml.Boolean("bPrinterHeaterEnable", m.printHeaterEnable);
  xml.Boolean("bDrierEnable", m.drierEnable);
  xml.Integer("nMediaAttribute", m.mediaAttribute);
  xml.Boolean("bHideUnrecommendedMode", m.hideUnrecommended);
  xml.Real("flNormalCutForceRange", m.normalCutForceRange);
  xml.Real("flDeepCutForceRange", m.deepCutForceRange);
  xml.Real("nDeepCutForce", m.deepCutForce);  // an integer member written as a real
  xml.Integer("nOverPrintCount", m.overPrintCount);
  xml.Boolean("bUseDensityCalibration", m.useDensityCalibration);
  xml.Close();
}

void WritePrintChartFileInfoSet(XmlOut& xml, const PrintChartData& chart) {
  xml.Open("PrintChartFileInfoSet");
  xml.Integer("nIndex", chart.index);
  xml.Leaf("strCalibrationFileName", chart.calibration);
  xml.Leaf("strInkLimitFileName", chart.inkLimit);
  xml.Leaf("strTestPrintFileName", chart.testPrint);
  xml.Close();
}

void WriteInkVolumeInfo(XmlOut& xml, const InkVolumeData& volume) {
  xml.Open("InkVolumeInfo");
  xml.Integer("nInkVolumeIndex", volume.index);
  xml.Open("astrInkVolumeList");
  for (const std::string& text : volume.volumes) xml.Leaf("strInkVolume_pl", text);
  xml.Close();
  xml.Close();
}

template <typename Record, typename Writer>
void WriteList(XmlOut& xml, const char* name, const std::vector<Record>& records, Writer writer) {
  if (records.empty()) {
    xml.Leaf(name, "");
    return;
  }
  xml.Open(name);
  for (const Record& record : records) writer(xml, record);
  xml.Close();
}

}  // namespace

std::string WriteDeviceDescription(const VariantData& v) {
  XmlOut xml;
  xml.Open("DeviceSeries", {{"strVersion", kDocumentVersion}});
  WriteList(xml, "aModelInfoList", v.models, WriteModelInfo);
  WriteList(xml, "aInkInfoList", v.inks, WriteInkInfo);
  WriteList(xml, "aInkConfigInfoList", v.inkConfigs, WriteInkConfigInfo);
  WriteList(xml, "aResolutionInfoList", v.resolutions, WriteResolutionInfo);
  WriteList(xml, "aModeInfoList", v.modes, WriteModeInfo);
  WriteList(xml, "aSeparationInfoList", v.separations, WriteSeparationInfo);
  WriteList(xml, "aVControlPointList", v.vcontrols, WriteVControlPoint);
  WriteList(xml, "aPatternInfoList", v.patterns, WritePatternInfo);
  WriteCommandSet(xml, v.commands);
  WriteList(xml, "aMediaInfoList", v.media, WriteMediaInfo);
  WriteList(xml, "aPrintChartFileInfoSetList", v.printCharts, WritePrintChartFileInfoSet);
  WriteList(xml, "aInkVolumeInfoList", v.inkVolumes, WriteInkVolumeInfo);
  WriteLocalized(xml, "strFirmwareDownloadURL", v.firmwareUrl);
  xml.Close();
  return xml.Finish();
}

}  // namespace payloadgen
