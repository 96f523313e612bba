#include "deviceseries/VControlPoint.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

using R = VControlPoint;

constexpr auto kFields = Fields(Named(
    DSR_FIELD(R, nVControlIndex),
    DSR_FIELD(R, dSmallStart),  DSR_FIELD(R, dSmallPeak),  DSR_FIELD(R, dSmallMax),  DSR_FIELD(R, dSmallEnd),  DSR_FIELD(R, dSmallEndMax),
    DSR_FIELD(R, dMediumStart), DSR_FIELD(R, dMediumPeak), DSR_FIELD(R, dMediumMax), DSR_FIELD(R, dMediumEnd), DSR_FIELD(R, dMediumEndMax),
    DSR_FIELD(R, dLargeStart),  DSR_FIELD(R, dLargePeak),  DSR_FIELD(R, dLargeMax),  DSR_FIELD(R, dLargeEnd),  DSR_FIELD(R, dLargeEndMax)));

}  // namespace

DSR_TABLE(VControlPoint, Table<R>("VControlPoint", kFields).KeyedBy("nVControlIndex"))

}  // namespace deviceseries
