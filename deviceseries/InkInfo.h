// InkInfo (one ink) and InkConfigInfo (one ink configuration of 24 slots).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

// The ink index of an ink slot that holds no ink: -1, as the delivered descriptions mark every
// empty slot (nInkIndexList of InkConfigInfo and ModeInfo, nDefaultInkIndex of ModelInfo) and a
// SeparationTable without an ink of its own. Any other value names an ink, a negative one too: -2
// in a slot is a reference to an ink the document lacks, not an empty slot.
constexpr int32_t kNoInk = -1;

// Whether the ink slot or ink reference `inkIndex` names an ink (it may still name none the
// document has).
constexpr bool HoldsInk(int32_t inkIndex) { return inkIndex != kNoInk; }

// A display colour.
struct RGBColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
};

struct InkInfo {
  int32_t nInkIndex = 0;
  LocalizedString strLongInkName;
  std::string strShortInkName;
  RGBColor lightColor;
  RGBColor darkColor;
  float flPrice = 0.0f;
  int32_t nCapacity = 0;
};

struct InkConfigInfo {
  int32_t nInkConfigIndex = 0;
  LocalizedString strInkConfigName;
  std::string strFolderName;
  std::array<int32_t, 24> nInkIndexList{};
};

// A colour (<lightColor>, <darkColor>): R, G, B by position, each keeping the low 8 bits of the
// integer read.
template <> const RecordTable& TableOf<RGBColor>();
using RGBColorIO = RecordIO<RGBColor>;

// <InkInfo>: the required children by position, then flPrice and nCapacity by name.
template <> const RecordTable& TableOf<InkInfo>();
using InkInfoIO = RecordIO<InkInfo>;

// <InkConfigInfo>: all children by position; later children are ignored.
template <> const RecordTable& TableOf<InkConfigInfo>();
using InkConfigInfoIO = RecordIO<InkConfigInfo>;

}  // namespace deviceseries
