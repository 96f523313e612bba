// PermissionSet: one print configuration a medium permits, with its screen settings and
// calibration entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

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

// <screenOption>: every child optional and matched by name; each element starts from the screen
// defaults, and keeps the angles it held until it names some.
template <> const RecordTable& TableOf<ScreenOption>();
using ScreenOptionIO = RecordIO<ScreenOption>;

// A lab value (<value> of a CalibrationInfo's lab): l, a, b by position.
template <> const RecordTable& TableOf<LabValue>();

// <CalibrationInfo>: entirely by position: nOutputLimit, the density values, the lab values. Any
// shorter part throws MissingNodeError.
template <> const RecordTable& TableOf<CalibrationInfo>();
using CalibrationInfoIO = RecordIO<CalibrationInfo>;

// <PermissionSet>: the required children by position, then the optional fields by name. Written
// with screenOption only when eScreen is 8, and bRecommended only when it differs from
// bVisiblePermission.
template <> const RecordTable& TableOf<PermissionSet>();
using PermissionSetIO = RecordIO<PermissionSet>;

}  // namespace deviceseries
