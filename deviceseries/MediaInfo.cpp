#include "deviceseries/MediaInfo.h"

namespace deviceseries {
namespace {

constexpr char kValue[] = "value";

// nVacuumPower: -1 in a document means 0.
struct VacuumPower {
  static void Read(pugi::xml_node node, int32_t& value) {
    value = xmlio::ReadInteger(node);
    if (value == -1) value = 0;
  }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

using R = MediaInfo;

constexpr FieldSpec<R> kFields[] = {
    // By position, whatever the names.
    DSR_FIELD(R, strMediaName),
    DSR_FIELD(R, strBaseMediaName),
    DSR_FIELD_AS(R, aPermissionSetList, RecordList<PermissionSetIO>),
    DSR_FIELD_AS(R, aQualityInfoList, RecordList<QualityInfoIO>),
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
    DSR_FIELD(R, flCutOffset),
    // By position when there is a seventeenth child, whatever its name.
    DSR_FIELD_AS(R, TimeStamp, NestedRecord<TimeStampIO>),
    // By name, optional.
    DSR_FIELD(R, bVisibleMedia),
    DSR_FIELD(R, bCuttingMedia),
    DSR_FIELD(R, bUpdateNeeded),
    DSR_FIELD(R, nInputRoute),
    DSR_FIELD(R, bPreHeaterEnable),
    DSR_FIELD(R, bPrinterHeaterEnable),
    DSR_FIELD(R, bDrierEnable),
    DSR_FIELD(R, nMediaAttribute),
    DSR_FIELD_AS(R, bHideUnrecommendedMode, BooleanAsInteger),
    DSR_FIELD(R, flNormalCutForceRange),
    DSR_FIELD(R, flDeepCutForceRange),
    DSR_FIELD_AS(R, nDeepCutForce, IntegerWrittenAsReal),
    DSR_FIELD_AS(R, nHalfCutForce, IntegerWrittenAsReal),
    DSR_FIELD(R, nOverPrintCount),
    DSR_FIELD(R, bUseDensityCalibration),
};

// Without a dryer setting the dryer is off, unless a bDrierEnable element says otherwise.
void SetReadDefaults(R& record) {
  if (record.nDryHeater == 0) record.bDrierEnable = false;
}

constexpr RecordLayout<R> kLayout = Layout(kFields, 16, 17, SetReadDefaults);

template <class T>
T LowBits(int32_t value) {
  return static_cast<T>(static_cast<uint32_t>(value));
}

}  // namespace

void TimeStampIO::Read(pugi::xml_node element, deviceseries::TimeStamp& record) {
  xmlio::RequireNode(element, kElement);
  xmlio::ChildCursor cursor(element);
  record.year = LowBits<uint16_t>(xmlio::ReadInteger(cursor.Take("year")));
  record.month = LowBits<uint8_t>(xmlio::ReadInteger(cursor.Take("month")));
  record.day = LowBits<uint8_t>(xmlio::ReadInteger(cursor.Take("day")));
  record.hour = LowBits<uint8_t>(xmlio::ReadInteger(cursor.Take("hour")));
  record.minute = LowBits<uint8_t>(xmlio::ReadInteger(cursor.Take("minute")));
  record.second = LowBits<uint8_t>(xmlio::ReadInteger(cursor.Take("second")));
  record.ms = LowBits<uint16_t>(xmlio::ReadInteger(cursor.Take("ms")));
}

void TimeStampIO::Write(XmlWriter& writer, const deviceseries::TimeStamp& record, const char* name) {
  writer.StartElement(name);
  xmlio::WriteInteger(writer, "year", record.year);
  xmlio::WriteInteger(writer, "month", record.month);
  xmlio::WriteInteger(writer, "day", record.day);
  xmlio::WriteInteger(writer, "hour", record.hour);
  xmlio::WriteInteger(writer, "minute", record.minute);
  xmlio::WriteInteger(writer, "second", record.second);
  xmlio::WriteInteger(writer, "ms", record.ms);
  writer.EndElement();
}

void MediaInfoIO::Read(pugi::xml_node element, MediaInfo& record) { ReadRecord(element, record, kLayout); }

void MediaInfoIO::Write(XmlWriter& writer, const MediaInfo& record, const char* name) {
  WriteRecord(writer, name, record, kLayout);
}

}  // namespace deviceseries
