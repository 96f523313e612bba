#include "deviceseries/VControlPoint.h"

namespace deviceseries {
namespace {

using R = VControlPoint;

constexpr FieldSpec<R> kFields[] = {
    DSR_FIELD(R, nVControlIndex),
    DSR_FIELD(R, dSmallStart),  DSR_FIELD(R, dSmallPeak),  DSR_FIELD(R, dSmallMax),  DSR_FIELD(R, dSmallEnd),  DSR_FIELD(R, dSmallEndMax),
    DSR_FIELD(R, dMediumStart), DSR_FIELD(R, dMediumPeak), DSR_FIELD(R, dMediumMax), DSR_FIELD(R, dMediumEnd), DSR_FIELD(R, dMediumEndMax),
    DSR_FIELD(R, dLargeStart),  DSR_FIELD(R, dLargePeak),  DSR_FIELD(R, dLargeMax),  DSR_FIELD(R, dLargeEnd),  DSR_FIELD(R, dLargeEndMax),
};

// Every child is optional and matched by name.
constexpr RecordLayout<R> kLayout = Layout(kFields, 0, 0);

}  // namespace

void VControlPointIO::Read(pugi::xml_node element, VControlPoint& record) { ReadRecord(element, record, kLayout); }

void VControlPointIO::Write(XmlWriter& writer, const VControlPoint& record, const char* name) {
  WriteRecord(writer, name, record, kLayout);
}

}  // namespace deviceseries
