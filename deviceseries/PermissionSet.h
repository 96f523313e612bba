// PermissionSet: one print configuration a medium permits, with its screen settings and
// calibration entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

struct ScreenOption {
  bool bUseCustomSetting = false;
  int32_t nLineCount = 30;
  int32_t eDotShape = 1;
  // Screen angles in degrees, one per input channel.
  RecordArray<float> flDegrees;
};

struct LabValue {
  float l = 0.0f;
  float a = 0.0f;
  float b = 0.0f;
};

// Calibration data of one input channel; a new entry is all zero, however it is made.
struct CalibrationInfo {
  int32_t nOutputLimit = 0;
  std::array<float, 21> density{};
  std::array<LabValue, 21> lab{};
};

struct PermissionSet {
  int32_t nPermissionIndex = 0;
  RecordArray<int32_t> anInkConfigIndexList;
  int32_t nResolutionIndex = 0;
  int32_t nModeIndex = 0;
  int32_t nPassmaskIndex = 0;
  // Upper 16 bits: the direction in effect (1 or 2); lower 16 bits: flags, bit 0 for direction 1
  // and bit 1 for direction 2.
  uint32_t eDirection = 0;
  int32_t eScreen = 0;
  RecordArray<int32_t> anVControlIndexList;
  RecordArray<int32_t> anFMPatternIndexList;
  int32_t nSeparationIndex = 0;
  RecordArray<CalibrationInfo> aCalibrationInfoList;
  int32_t nInkLimit = 0;
  std::string strPrinterProfile;
  int32_t nScanSpeed = 0;
  int32_t nFeedSpeed = 0;
  bool bVisiblePermission = true;
  ScreenOption screenOption;
  bool bRecommended = false;
  int32_t nRealPassCount = 0;
  std::string strNextPermissionIndex;
};

// Reader and writer of <screenOption> elements; every child optional, matched by name.
struct ScreenOptionIO {
  using Record = ScreenOption;
  static constexpr const char* kElement = "screenOption";
  static void Read(pugi::xml_node element, ScreenOption& record);
  static void Write(XmlWriter& writer, const ScreenOption& record, const char* name = kElement);
};

// Reader and writer of <CalibrationInfo> elements, entirely by position: nOutputLimit, 21 density
// values, 21 lab values of l, a, b. Any shorter part throws MissingNodeError.
struct CalibrationInfoIO {
  using Record = CalibrationInfo;
  static constexpr const char* kElement = "CalibrationInfo";
  static void Read(pugi::xml_node element, CalibrationInfo& record);
  static void Write(XmlWriter& writer, const CalibrationInfo& record, const char* name = kElement);
};

// Reader and writer of <PermissionSet> elements.
struct PermissionSetIO {
  using Record = PermissionSet;
  static constexpr const char* kElement = "PermissionSet";
  // Four children by position (fewer throw MissingNodeError), then the optional fields by name.
  static void Read(pugi::xml_node element, PermissionSet& record);
  // screenOption only when eScreen is 8; bRecommended only when it differs from bVisiblePermission.
  static void Write(XmlWriter& writer, const PermissionSet& record, const char* name = kElement);
};

}  // namespace deviceseries
