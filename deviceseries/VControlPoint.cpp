/*
 * Describes VControlPoint as a table of optional children matched by name, keyed by its index.
 */
#include "deviceseries/VControlPoint.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

using R = VControlPoint;

// The index is followed by five values for each of three dot sizes, 15 in all. A member added to
// the struct is not read or written until it is listed here.
constexpr auto kFields = Fields(Named(
    DSR_FIELD(R, nVControlIndex).Always(),
    DSR_FIELD(R, dSmallStart).Always(),
    DSR_FIELD(R, dSmallPeak).Always(),
    DSR_FIELD(R, dSmallMax).Always(),
    DSR_FIELD(R, dSmallEnd).Always(),
    DSR_FIELD(R, dSmallEndMax).Always(),
    DSR_FIELD(R, dMediumStart).Always(),
    DSR_FIELD(R, dMediumPeak).Always(),
    DSR_FIELD(R, dMediumMax).Always(),
    DSR_FIELD(R, dMediumEnd).Always(),
    DSR_FIELD(R, dMediumEndMax).Always(),
    DSR_FIELD(R, dLargeStart).Always(),
    DSR_FIELD(R, dLargePeak).Always(),
    DSR_FIELD(R, dLargeMax).Always(),
    DSR_FIELD(R, dLargeEnd).Always(),
    DSR_FIELD(R, dLargeEndMax).Always()));

}  // namespace

DSR_TABLE(VControlPoint, Table<R>("VControlPoint", kFields).KeyedBy("nVControlIndex"))

}  // namespace deviceseries
