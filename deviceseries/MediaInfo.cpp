/*
 * Maps a print medium and its time stamp to and from XML through field tables. The required
 * children are matched by position, then the time stamp, then the optional children by name. One
 * default is derived from a required value, so the grouping of the fields matters as well as their
 * order. The media name is the record's key.
 */
#include "deviceseries/MediaInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

using T = deviceseries::TimeStamp;

// Numbers too large for a member wrap instead of failing: a month of 300 is kept as 44, its low
// eight bits.
constexpr auto kStampFields = Fields(Required(
    DSR_FIELD_AS(T, year, LowBits<uint16_t>), DSR_FIELD_AS(T, month, LowBits<uint8_t>), DSR_FIELD_AS(T, day, LowBits<uint8_t>),
    DSR_FIELD_AS(T, hour, LowBits<uint8_t>), DSR_FIELD_AS(T, minute, LowBits<uint8_t>), DSR_FIELD_AS(T, second, LowBits<uint8_t>),
    DSR_FIELD_AS(T, ms, LowBits<uint16_t>)));

constexpr char kValue[] = "value";

// nVacuumPower: -1 in a document means 0.
struct VacuumPower {
  static constexpr Shape kShape{ValueKind::kInteger};
  static void Read(pugi::xml_node node, int32_t& value) {
    value = xmlio::ReadInteger(node);
    // Only -1 is replaced; -2, for example, is kept. The replacement is made on reading, so a
    // document that held -1 is written back with 0.
    if (value == -1) value = 0;
  }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

using R = MediaInfo;

// Without a dryer setting the dryer is off, unless a bDrierEnable element says otherwise.
void SetReadDefaults(R& record) {
  // Needs nDryHeater already read and bDrierEnable not yet: run after the named fields, it would
  // overwrite what the document says.
  if (record.nDryHeater == 0) record.bDrierEnable = false;
}

// Required entries are matched by position, so their order here is the document's order; moving
// one makes values land in the wrong members.
constexpr auto kFields = Fields(
    Required(
        DSR_FIELD(R, strMediaName),
        DSR_FIELD(R, strBaseMediaName),
        DSR_FIELD_AS(R, aPermissionSetList, RecordList<PermissionSet>),
        DSR_FIELD_AS(R, aQualityInfoList, RecordList<QualityInfo>),
        DSR_FIELD(R, nDefaultLevel),
        DSR_FIELD(R, nDryTime),
        DSR_FIELD_AS(R, nVacuumPower, VacuumPower),
        DSR_FIELD(R, eHeadHeight),
        DSR_FIELD_AS(R, aflFeedCalibration, ValueList<float, kValue>),
        DSR_FIELD(R, nPreHeater),
        DSR_FIELD(R, nPrintHeater),
        DSR_FIELD(R, nDryHeater),
        DSR_FIELD(R, nCutCount),
        DSR_FIELD(R, nCutVelocity),
        DSR_FIELD(R, nCutForce),
        DSR_FIELD(R, flCutOffset)),
    Positional(
        DSR_FIELD_AS(R, TimeStamp, NestedRecord<T>)),
    Named(
        DSR_FIELD(R, bVisibleMedia).Always(),
        DSR_FIELD(R, bCuttingMedia).Always(),
        DSR_FIELD(R, bUpdateNeeded).Always(),
        DSR_FIELD(R, nInputRoute).Always(),
        DSR_FIELD(R, bPreHeaterEnable).Always(),
        DSR_FIELD(R, bPrinterHeaterEnable).Always(),
        DSR_FIELD(R, bDrierEnable).Always(),
        DSR_FIELD(R, nMediaAttribute).Always(),
        DSR_FIELD_AS(R, bHideUnrecommendedMode, BooleanAsInteger).Always(),
        DSR_FIELD(R, flNormalCutForceRange).Always(),
        DSR_FIELD(R, flDeepCutForceRange).Always(),
        DSR_FIELD_AS(R, nDeepCutForce, IntegerWrittenAsReal).Always(),
        DSR_FIELD_AS(R, nHalfCutForce, IntegerWrittenAsReal).Always(),
        DSR_FIELD(R, nOverPrintCount).Always(),
        DSR_FIELD(R, bUseDensityCalibration).Always()));

}  // namespace

DSR_TABLE(deviceseries::TimeStamp, Table<T>("TimeStamp", kStampFields))
DSR_TABLE(MediaInfo, Table<R, SetReadDefaults>("MediaInfo", kFields).KeyedBy("strMediaName"))

}  // namespace deviceseries
