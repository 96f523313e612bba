#include "deviceseries/SeparationInfo.h"

#include <algorithm>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

// usOutputTable: the encoded samples when eType is 1, else an empty text. Its value depends on
// eType, which may come later in the element, so the table reads it last.
struct EncodedOutputTable {
  static constexpr Shape kShape{ValueKind::kOutputTable};
  static void Read(pugi::xml_node node, SeparationTable& record) {
    if (record.eType != 1) return;
    const std::string text = xmlio::ReadText(node);
    if (!text.empty()) record.usOutputTable = DecodeOutputTable(text);
  }
  static void Write(XmlWriter& writer, const char* name, const SeparationTable& record) {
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
        DSR_FIELD(T, dEndMax),
        DSR_FIELD(T, eType),
        DSR_FIELD(T, strInputChannel),
        DSR_FIELD(T, nInkIndex),
        DSR_FIELD(T, nHeadCount)));

constexpr char kInkIndex[] = "nInkIndex";

using I = SeparationInfo;

constexpr auto kInfoFields = Fields(Named(
    DSR_FIELD(I, nSeparationIndex),
    DSR_FIELD(I, strSeparationName),
    DSR_FIELD(I, nOutputChannel),
    DSR_FIELD_AS(I, aSeparationTableList, RecordList<SeparationTable, ListRead::kNamedAppend>),
    DSR_FIELD(I, nPrintChartFileInfoIndex),
    DSR_FIELD(I, strInkLimitTableFile),
    DSR_FIELD_AS(I, anInputChannelInkIndexList, ValueList<int32_t, kInkIndex, ListRead::kNamedAppend>)));

}  // namespace

DSR_TABLE(SeparationTable, Table<T>("SeparationTable", kTableFields))
DSR_TABLE(SeparationInfo, Table<I>("SeparationInfo", kInfoFields).KeyedBy("nSeparationIndex"))

SeparationIndex::SeparationIndex(const RecordArray<SeparationInfo>& separations) : separations_(separations) {
  first_.reserve(static_cast<size_t>(separations.GetSize()));
  for (int32_t position = 0; position < separations.GetSize(); ++position) {
    first_.emplace_back(separations[position].nSeparationIndex, position);
  }
  // Sorting the pairs puts each index's earliest position first; the later ones are dropped.
  std::sort(first_.begin(), first_.end());
  first_.erase(std::unique(first_.begin(), first_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               first_.end());
}

const SeparationInfo* SeparationIndex::Find(int32_t separationIndex) const {
  const auto found = std::lower_bound(first_.begin(), first_.end(), separationIndex,
                                      [](const std::pair<int32_t, int32_t>& entry, int32_t key) { return entry.first < key; });
  if (found == first_.end() || found->first != separationIndex) return nullptr;
  return &separations_[found->second];
}

}  // namespace deviceseries
