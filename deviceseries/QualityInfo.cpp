/*
 * Describes a quality level as three children taken by position, whose order here must therefore
 * match the document, then bVisibleQuality matched by name; nQualityLevel, itself positional, is
 * the key.
 */
#include "deviceseries/QualityInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

constexpr char kPermissionIndex[] = "anPermissionIndex";

constexpr auto kFields = Fields(
    Required(
        DSR_FIELD(QualityInfo, nQualityLevel),
        DSR_FIELD(QualityInfo, strQualityName),
        DSR_FIELD_AS(QualityInfo, anPermissionIndexList, ValueList<int32_t, kPermissionIndex>)),
    Named(
        DSR_FIELD(QualityInfo, bVisibleQuality).Always()));

}  // namespace

DSR_TABLE(QualityInfo, Table<QualityInfo>("QualityInfo", kFields).KeyedBy("nQualityLevel"))

}  // namespace deviceseries
