/*
 * Describes a separation and its output channels as tables, with a codec of its own for the output
 * table. The channel table mixes positional and named children, while the separation's are all
 * named and include two lists.
 */
#include "deviceseries/SeparationInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

// usOutputTable: the encoded samples when eType is 1, else an empty text. Its value depends on
// eType, which may come later in the element, so the table reads it last.
struct EncodedOutputTable {
  static constexpr Shape kShape{ValueKind::kOutputTable};
  static void Read(pugi::xml_node node, SeparationTable& record) {
    // For another eType the text is ignored, so a fresh record keeps its zeroed table.
    if (record.eType != 1) return;
    const std::string text = xmlio::ReadText(node);
    if (!text.empty()) record.usOutputTable = DecodeOutputTable(text);
  }
  static void Write(XmlWriter& writer, const char* name, const SeparationTable& record) {
    // The element is written even when empty: it is the second positional child, and without it
    // dStart would be read in its place.
    writer.Element(name, record.eType == 1 ? EncodeOutputTable(record.usOutputTable) : std::string());
  }
};

using T = SeparationTable;

constexpr auto kTableFields = Fields(
    Required(
        DSR_FIELD(T, nInputChannelNum),
        DSR_FIELD_AS(T, usOutputTable, EncodedOutputTable).Deferred(),
        DSR_FIELD(T, dStart),
        DSR_FIELD(T, dPeak),
        DSR_FIELD(T, dMax),
        DSR_FIELD(T, dEnd)),
    Named(
        DSR_FIELD(T, dEndMax).Always(),
        DSR_FIELD(T, eType).Always(),
        DSR_FIELD(T, strInputChannel).Always(),
        DSR_FIELD(T, nInkIndex).Always(),
        DSR_FIELD(T, nHeadCount).Always()));

// A named array, because a string literal cannot be a template argument.
constexpr char kInkIndex[] = "nInkIndex";

using I = SeparationInfo;

constexpr auto kInfoFields = Fields(Named(
    DSR_FIELD(I, nSeparationIndex).Always(),
    DSR_FIELD(I, strSeparationName).Always(),
    DSR_FIELD(I, nOutputChannel).Always(),
    DSR_FIELD_AS(I, aSeparationTableList, RecordList<SeparationTable, ListRead::kNamedAppend>).Always(),
    DSR_FIELD(I, nPrintChartFileInfoIndex).Always(),
    DSR_FIELD(I, strInkLimitTableFile).Always(),
    DSR_FIELD_AS(I, anInputChannelInkIndexList, ValueList<int32_t, kInkIndex, ListRead::kNamedAppend>).Always()));

}  // namespace

// No key is set, so a visit tells these records apart by position only.
DSR_TABLE(SeparationTable, Table<T>("SeparationTable", kTableFields))
DSR_TABLE(SeparationInfo, Table<I>("SeparationInfo", kInfoFields).KeyedBy("nSeparationIndex"))

}  // namespace deviceseries
