#include "deviceseries/ResolutionInfo.h"

namespace deviceseries {
namespace {

constexpr FieldSpec<ResolutionInfo> kResolutionFields[] = {
    DSR_FIELD(ResolutionInfo, nResolutionIndex),
    DSR_FIELD(ResolutionInfo, strResolutionName),
    DSR_FIELD(ResolutionInfo, flScanResolution),
    DSR_FIELD(ResolutionInfo, flFeedResolution),
};
// All by position; later children are ignored.
constexpr RecordLayout<ResolutionInfo> kResolutionLayout = Layout(kResolutionFields, 4, 4);

constexpr FieldSpec<PatternInfo> kPatternFields[] = {
    DSR_FIELD(PatternInfo, nFMPatternIndex),
    DSR_FIELD(PatternInfo, nScanPixelSize),
    DSR_FIELD(PatternInfo, nFeedPixelSize),
    DSR_FIELD(PatternInfo, strPatternFile),
};
constexpr RecordLayout<PatternInfo> kPatternLayout = Layout(kPatternFields, 4, 4);

}  // namespace

void ResolutionInfoIO::Read(pugi::xml_node element, ResolutionInfo& record) {
  ReadRecord(element, record, kResolutionLayout);
}

void ResolutionInfoIO::Write(XmlWriter& writer, const ResolutionInfo& record, const char* name) {
  WriteRecord(writer, name, record, kResolutionLayout);
}

void PatternInfoIO::Read(pugi::xml_node element, PatternInfo& record) { ReadRecord(element, record, kPatternLayout); }

void PatternInfoIO::Write(XmlWriter& writer, const PatternInfo& record, const char* name) {
  WriteRecord(writer, name, record, kPatternLayout);
}

}  // namespace deviceseries
