#include "deviceseries/QualityInfo.h"

namespace deviceseries {
namespace {

constexpr char kPermissionIndex[] = "anPermissionIndex";

constexpr FieldSpec<QualityInfo> kFields[] = {
    // By position, whatever the names.
    DSR_FIELD(QualityInfo, nQualityLevel),
    DSR_FIELD(QualityInfo, strQualityName),
    DSR_FIELD_AS(QualityInfo, anPermissionIndexList, ValueList<int32_t, kPermissionIndex>),
    // By name, optional.
    DSR_FIELD(QualityInfo, bVisibleQuality),
};
constexpr RecordLayout<QualityInfo> kLayout = Layout(kFields, 3, 3);

}  // namespace

void QualityInfoIO::Read(pugi::xml_node element, QualityInfo& record) { ReadRecord(element, record, kLayout); }

void QualityInfoIO::Write(XmlWriter& writer, const QualityInfo& record, const char* name) {
  WriteRecord(writer, name, record, kLayout);
}

}  // namespace deviceseries
