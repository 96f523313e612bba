#include "deviceseries/PermissionSet.h"

#include "deviceseries/RecordFormat.h"

#include <string>

namespace deviceseries {
namespace {

constexpr char kInkConfigIndex[] = "anInkConfigIndex";
constexpr char kVControlIndex[] = "anVControlIndex";
constexpr char kFMPatternIndex[] = "anFMPatternIndex";

// eDirection: the whole 32-bit value as a signed decimal. An upper half other than 1 or 2 is
// replaced by the direction the flags name (2 when bit 1 is set, else 1 when bit 0 is set).
struct Direction {
  static constexpr Shape kShape{ValueKind::kInteger};
  static void Read(pugi::xml_node node, uint32_t& value) {
    value = static_cast<uint32_t>(xmlio::ReadInteger(node));
    uint32_t upper = value >> 16;
    const uint32_t lower = value & 0xFFFFu;
    if (upper != 1 && upper != 2) {
      if (lower & 2u) upper = 2;
      else if (lower & 1u) upper = 1;
    }
    value = (upper << 16) | lower;
  }
  static void Write(XmlWriter& writer, const char* name, uint32_t value) {
    xmlio::WriteInteger(writer, name, static_cast<int32_t>(value));
  }
};

// flDegrees: the list emptied, then every child appended whatever its name; written as
// flDegree0, flDegree1, ...
constexpr char kDegree[] = "flDegree";

// Each screenOption element starts from the screen defaults; its angles are kept until it names some.
void ResetScreen(ScreenOption& record) {
  record.bUseCustomSetting = false;
  record.nLineCount = 30;
  record.eDotShape = 1;
}

constexpr auto kScreenFields = Fields(Named(
    DSR_FIELD(ScreenOption, bUseCustomSetting).Always(),
    DSR_FIELD(ScreenOption, nLineCount).Always(),
    DSR_FIELD(ScreenOption, eDotShape).Always(),
    DSR_FIELD_AS(ScreenOption, flDegrees, ValueList<float, kDegree, ListRead::kReplace, true>).Always()));

constexpr auto kLabFields = Fields(Required(DSR_FIELD(LabValue, l), DSR_FIELD(LabValue, a), DSR_FIELD(LabValue, b)));

constexpr char kValue[] = "value";
using Calibration = CalibrationInfo;
constexpr auto kCalibrationFields = Fields(Required(
    DSR_FIELD(Calibration, nOutputLimit),
    DSR_FIELD_AS(Calibration, density, FixedArray<decltype(Calibration::density), SameNamedSlots<kValue>>),
    DSR_FIELD_AS(Calibration, lab, FixedArray<decltype(Calibration::lab), SameNamedSlots<kValue>, NestedRecord<LabValue>>)));

using R = PermissionSet;

bool IsCustomScreen(const R& record) { return record.eScreen == 8; }
bool RecommendationDiffers(const R& record) { return record.bRecommended != record.bVisiblePermission; }

void SetReadDefaults(R& record) {
  record.eScreen = 1;
  record.anVControlIndexList.RemoveAll();
}

// Without its own element, bRecommended follows bVisiblePermission.
void CompleteRecommendation(R& record, const Seen& seen) {
  if (!seen.Has<&R::bRecommended>()) record.bRecommended = record.bVisiblePermission;
}

constexpr auto kFields = Fields(
    Required(
        DSR_FIELD(R, nPermissionIndex),
        DSR_FIELD_AS(R, anInkConfigIndexList, ValueList<int32_t, kInkConfigIndex, ListRead::kReplace>),
        DSR_FIELD(R, nResolutionIndex),
        DSR_FIELD(R, nModeIndex)),
    // The three lists below add the entries of a repeated element.
    Named(
        DSR_FIELD(R, nPassmaskIndex).Always(),
        DSR_FIELD_AS(R, eDirection, Direction).Always(),
        DSR_FIELD(R, eScreen).Always(),
        DSR_FIELD_AS(R, screenOption, NestedRecord<ScreenOption>).When<IsCustomScreen>(),
        DSR_FIELD_AS(R, anVControlIndexList, ValueList<int32_t, kVControlIndex>).Always(),
        DSR_FIELD_AS(R, anFMPatternIndexList, ValueList<int32_t, kFMPatternIndex>).Always(),
        DSR_FIELD(R, nSeparationIndex).Always(),
        DSR_FIELD_AS(R, aCalibrationInfoList, RecordList<CalibrationInfo>).Always(),
        DSR_FIELD(R, nInkLimit).Always(),
        DSR_FIELD(R, strPrinterProfile).Always(),
        DSR_FIELD(R, nScanSpeed).Always(),
        DSR_FIELD(R, nFeedSpeed).Always(),
        DSR_FIELD(R, bVisiblePermission).Always(),
        DSR_FIELD(R, bRecommended).When<RecommendationDiffers>(),
        DSR_FIELD(R, nRealPassCount).Always(),
        DSR_FIELD(R, strNextPermissionIndex).Always()));

}  // namespace

DSR_TABLE(ScreenOption, Table<ScreenOption, ResetScreen>("screenOption", kScreenFields))
DSR_TABLE(LabValue, Table<LabValue>("value", kLabFields))
DSR_TABLE(CalibrationInfo, Table<Calibration>("CalibrationInfo", kCalibrationFields))
DSR_TABLE(PermissionSet, Table<R, SetReadDefaults, CompleteRecommendation>("PermissionSet", kFields).KeyedBy("nPermissionIndex"))

}  // namespace deviceseries
