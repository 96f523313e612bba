/*
 * Describes colours, inks and ink configurations as constant field lists, from which the record
 * tables at the end are built. Required fields are matched by position, so reordering them changes
 * the document format.
 */
#include "deviceseries/InkInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

// An out-of-range component wraps instead of failing: 300 is kept as 44, -1 as 255.
constexpr auto kColourFields = Fields(Required(DSR_FIELD_AS(RGBColor, R, LowBits<uint8_t>), DSR_FIELD_AS(RGBColor, G, LowBits<uint8_t>),
                                               DSR_FIELD_AS(RGBColor, B, LowBits<uint8_t>)));
// Named by the field that holds it.

constexpr auto kInkFields = Fields(
    Required(
        DSR_FIELD(InkInfo, nInkIndex),
        DSR_FIELD(InkInfo, strLongInkName),
        DSR_FIELD(InkInfo, strShortInkName),
        DSR_FIELD_AS(InkInfo, lightColor, NestedRecord<RGBColor>),
        DSR_FIELD_AS(InkInfo, darkColor, NestedRecord<RGBColor>)),
    Named(
        DSR_FIELD(InkInfo, flPrice).Always(),
        DSR_FIELD(InkInfo, nCapacity).Always()));

// A named array because a string literal cannot be a template argument.
constexpr char kInkIndexSlot[] = "nInkIndex";

// The slot count comes from the member's type, so it follows the header's 24.
constexpr auto kInkConfigFields = Fields(Required(
    DSR_FIELD(InkConfigInfo, nInkConfigIndex),
    DSR_FIELD(InkConfigInfo, strInkConfigName),
    DSR_FIELD(InkConfigInfo, strFolderName),
    DSR_FIELD_AS(InkConfigInfo, nInkIndexList, FixedArray<decltype(InkConfigInfo::nInkIndexList), SameNamedSlots<kInkIndexSlot>>)));

}  // namespace

DSR_TABLE(RGBColor, Table<RGBColor>("RGBColor", kColourFields))
DSR_TABLE(InkInfo, Table<InkInfo>("InkInfo", kInkFields).KeyedBy("nInkIndex"))
DSR_TABLE(InkConfigInfo, Table<InkConfigInfo>("InkConfigInfo", kInkConfigFields).KeyedBy("nInkConfigIndex"))

}  // namespace deviceseries
