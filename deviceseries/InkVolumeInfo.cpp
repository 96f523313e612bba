/*
 * Maps an ink volume record to and from XML through a field table in which both children are
 * matched by name, with nInkVolumeIndex as the record's key.
 */
#include "deviceseries/InkVolumeInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

constexpr char kInkVolume[] = "strInkVolume_pl";

constexpr auto kFields = Fields(Named(
    DSR_FIELD(InkVolumeInfo, nInkVolumeIndex).Always(),
    DSR_FIELD_AS(InkVolumeInfo, astrInkVolumeList, ValueList<std::string, kInkVolume, ListRead::kNamedAppend>).Always()));

}  // namespace

DSR_TABLE(InkVolumeInfo, Table<InkVolumeInfo>("InkVolumeInfo", kFields).KeyedBy("nInkVolumeIndex"))

}  // namespace deviceseries
