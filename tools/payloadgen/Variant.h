// Everything one printer variant's documents say, built once in memory so that the device
// description, the media document and the pass-mask document agree with each other.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "PrinterModel.h"

namespace payloadgen {

using SlotList = std::array<int, 24>;  // -1 marks an empty slot

struct ModelData {
  std::string longName, mibName, folderName;
  double maxWidth = 0, maxLength = 0;
  int headNum = 0;
  SlotList headPosition{}, defaultInk{};
  std::string staticStatus, staticExtraStatus, activeStatus, ppdFile, bmpFile, extension;
  double cropMargin = 0, cropSize = 0, pageSpace = 0, leftMargin = 0, rightMargin = 0, topMargin = 0,
         bottomMargin = 0;
  int maxCutSpeed = 0, minPageInterval = 0, maxPageInterval = 0, minScanSpeed = 0, maxScanSpeed = 0,
      minFeedSpeed = 0, maxFeedSpeed = 0, minPreHeater = 0, maxPreHeater = 0, minHeater = 0, maxHeater = 0,
      minDrier = 0, maxDrier = 0;
  double minFeedCalibration = 0, maxFeedCalibration = 0;
  int minCutForce = 0, maxCutForce = 0;
  double maxCutOffset = 0;
  int getMethodType = 0, scanSpeedType = 0;
  std::string dllName, driverName, requiredFirmware, recommendedFirmware;
  int nozzleCount = 0;
  double nozzleResolution = 0;
  int minReturnScanSpeed = 0, maxReturnScanSpeed = 0;
  bool overlapCut = false;
  int uvLampCount = 0;
  bool hBridge = false, cutFeature = false, halfCutFeature = false;
  int heaterFeature = 0, headHeightMask = 0;
};

struct InkData {
  int index;
  Localized name;
  std::string shortName;
  std::array<int, 3> light, dark;
  double price;
  int capacity;
};

struct InkConfigData {
  int index;
  Localized name;
  std::string folder;
  SlotList inks;
};

struct ResolutionData {
  int index;
  Localized name;
  Resolution resolution;
};

struct ModeData {
  int index;
  std::string name;
  int inkNum;
  SlotList inks;
  int bitsPerPixel, dotType;
  std::string dotSize;
  int inkVolumeIndex;
  std::string nozzleMask;
  int passes;
  bool bidirectional;
  std::string pjlOption;
  double feedResolutionPerPass;
  int nozzleMaskCount, emptyPathLength, additionalPrintingTime;
};

struct SeparationTableData {
  int inputChannel;
  double start, peak, max, end, endMax;
  int type;  // 0 direct, 3 light/dark split
  std::string inputChannelName;
  int inkIndex;
  int headCount;
};

struct SeparationData {
  int index;
  Localized name;
  std::vector<SeparationTableData> tables;
  int printChartIndex;
  std::string inkLimitFile;
  std::vector<int> inputInks;  // one ink index per input channel
};

struct VControlData {
  int index;
  std::array<double, 15> values;  // small, medium, large x start, peak, max, end, endmax
};

struct PatternData {
  int index, scanPixels, feedPixels;
  std::string file;
};

struct CalibrationData {
  int outputLimit;
  std::array<double, 21> density;
  std::array<Lab, 21> lab;
};

struct PermissionData {
  int level;  // the quality level it belongs to (not written: the QualityInfo lists say it)
  int index;
  std::vector<int> inkConfigs;
  int resolution, mode, passmask;
  int direction;
  int screen;  // 1 error diffusion with FM patterns, 8 amplitude-modulated screen with screenOption
  bool customScreen;
  int lineCount, dotShape;
  std::vector<double> degrees;
  std::vector<int> vcontrols, patterns;
  int separation;
  std::vector<CalibrationData> calibration;
  int inkLimit;
  std::string printerProfile;
  int scanSpeed, feedSpeed;
  bool visible, recommended;
  int realPassCount;
};

struct QualityData {
  int level;
  Localized name;
  std::vector<int> permissions;
  bool visible;
};

struct TimeStampData {
  int year, month, day, hour, minute, second, ms;
};

struct MediumData {
  Localized name;
  MediaKind kind;
  double thicknessMm;
  std::vector<PermissionData> permissions;
  std::vector<QualityData> qualities;
  int defaultLevel, dryTime, vacuumPower, headHeight;
  std::vector<double> feedCalibration;  // one per model
  int preHeater, printHeater, dryHeater, cutCount, cutVelocity, cutForce;
  double cutOffset;
  TimeStampData timeStamp;
  bool visible, cutting, updateNeeded;
  int inputRoute;
  bool preHeaterEnable, printHeaterEnable, drierEnable;
  int mediaAttribute;
  bool hideUnrecommended;
  double normalCutForceRange, deepCutForceRange;
  int deepCutForce, overPrintCount;
  bool useDensityCalibration;
};

struct PrintChartData {
  int index;
  std::string calibration, inkLimit, testPrint;
};

struct InkVolumeData {
  int index;
  std::vector<std::string> volumes;
};

// One pass mask of the pass-mask document: a width x height cell whose cells are each printed in
// exactly one of the passes.
struct PassMaskData {
  int index;
  std::string name;
  int passes;
  bool bidirectional;
  bool feathered;
  int width, height;
  std::vector<uint8_t> passOfCell;  // width * height entries, row by row
};

struct VariantData {
  const VariantDefinition* definition;
  std::vector<ModelData> models;
  std::vector<InkData> inks;
  std::vector<InkConfigData> inkConfigs;
  std::vector<ResolutionData> resolutions;
  std::vector<ModeData> modes;
  std::vector<SeparationData> separations;
  std::vector<VControlData> vcontrols;
  std::vector<PatternData> patterns;
  std::array<std::string, 9> commands;  // raw bytes
  std::vector<MediumData> media;
  std::vector<PrintChartData> printCharts;
  std::vector<InkVolumeData> inkVolumes;
  Localized firmwareUrl;
  std::vector<PassMaskData> passMasks;
};

// Builds the whole content of one variant, deterministically.
VariantData BuildVariant(const VariantDefinition& definition);

}  // namespace payloadgen
