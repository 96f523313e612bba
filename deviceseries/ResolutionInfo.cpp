/*
 * Describes two record types by tables whose children are taken by position, so the order of the
 * fields in each list is the order in the document.
 */
#include "deviceseries/ResolutionInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

constexpr auto kResolutionFields = Fields(Required(
    DSR_FIELD(ResolutionInfo, nResolutionIndex),
    DSR_FIELD(ResolutionInfo, strResolutionName),
    DSR_FIELD(ResolutionInfo, flScanResolution),
    DSR_FIELD(ResolutionInfo, flFeedResolution)));

// Swapping nScanPixelSize and nFeedPixelSize here would still compile, yet exchange their values
// on reading.
constexpr auto kPatternFields = Fields(Required(
    DSR_FIELD(PatternInfo, nFMPatternIndex),
    DSR_FIELD(PatternInfo, nScanPixelSize),
    DSR_FIELD(PatternInfo, nFeedPixelSize),
    DSR_FIELD(PatternInfo, strPatternFile)));

}  // namespace

DSR_TABLE(ResolutionInfo, Table<ResolutionInfo>("ResolutionInfo", kResolutionFields).KeyedBy("nResolutionIndex"))
DSR_TABLE(PatternInfo, Table<PatternInfo>("PatternInfo", kPatternFields).KeyedBy("nFMPatternIndex"))

}  // namespace deviceseries
