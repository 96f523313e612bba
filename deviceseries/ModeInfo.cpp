/*
 * Maps a print mode and its UV lamp powers to and from XML. Plain fields go through the field
 * table, while the lamp list has its own reader and writer, which place entries by their position
 * attribute and hand the powers inside each entry to the UVLampPower table. Reading leaves
 * defaults in place for whatever is missing or out of range, and writing leaves out the entries
 * when both lamps are at their reference power.
 */
#include "deviceseries/ModeInfo.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

// A power is taken only within 0 to 100.
struct Power {
  static constexpr Shape kShape{ValueKind::kInteger};
  static void Read(pugi::xml_node node, int32_t& power) {
    const int32_t value = xmlio::ReadInteger(node);
    // An out-of-range number is dropped, not clamped: 101 or -5 leaves the power as it was, which
    // for a list entry is the default of 100.
    if (value >= 0 && value <= 100) power = value;
  }
  static void Write(XmlWriter& writer, const char* name, int32_t power) { xmlio::WriteInteger(writer, name, power); }
};

constexpr auto kLampFields = Fields(Named(DSR_FIELD_AS(UVLampPower, nForwardPower, Power).Always(), DSR_FIELD_AS(UVLampPower, nBackwardPower, Power).Always()));

// The lamp powers of both positions. Every child with a usable position attribute counts,
// whatever its name; the list is written only when a power differs from its reference power.
struct UVLampPowerSlots {
  // Read and Write both take the entry's attribute name from here, and Write its element name too,
  // so the two directions stay in step.
  static constexpr Shape kShape{ValueKind::kRecordList, ValueKind::kRecord, &TableOf<UVLampPower>, "UVLampPower", false, 0,
                                ListRead::kAppend, "position"};
  static void Read(pugi::xml_node node, std::array<UVLampPower, 2>& slots) {
    xmlio::RequireNode(node, "aUVLampPowerList");
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      const int32_t position = xmlio::ReadIntegerAttribute(child, kShape.entryAttribute);
      // The cast turns a negative position into a huge one (-1 becomes 4294967295), so this single
      // comparison rejects both ends before the value is used as an index.
      if (static_cast<uint32_t>(position) >= slots.size()) continue;
      // Starts from defaults for each entry, so a later entry for the same position replaces the
      // earlier one whole; a power it omits becomes 100, not the earlier entry's value.
      UVLampPower working;
      ReadRecord(child, &working, TableOf<UVLampPower>());
      slots[static_cast<size_t>(position)] = working;
    }
  }
  static void Write(XmlWriter& writer, const char* name, const std::array<UVLampPower, 2>& slots) {
    bool changed = false;
    for (const UVLampPower& slot : slots) {
      // One differing power is enough to write both entries: with powers 100 and 80 in the first
      // slot and 100 in the rest, the second is written too.
      changed = changed || slot.nForwardPower != slot.nReferencePower || slot.nBackwardPower != slot.nReferencePower;
    }
    // The list element is written even when nothing changed; it is then empty, and reading it
    // leaves the slots as they are.
    writer.StartElement(name);
    for (size_t position = 0; changed && position < slots.size(); ++position) {
      writer.StartElement(kShape.entryName);
      xmlio::WriteIntegerAttribute(writer, kShape.entryAttribute, static_cast<int32_t>(position));
      WriteFields(writer, &slots[position], TableOf<UVLampPower>());
      writer.EndElement();
    }
    writer.EndElement();
  }
};

using R = ModeInfo;

// nNozzleMaskCount is 0 unless the document names it.
void SetReadDefaults(R& record) { record.nNozzleMaskCount = 0; }

constexpr auto kFields = Fields(
    Required(
        DSR_FIELD(R, nModeIndex),
        DSR_FIELD(R, strModeName),
        DSR_FIELD(R, nInkNum),
        DSR_FIELD(R, nInkIndexList),
        DSR_FIELD(R, nBitsPerPixel),
        DSR_FIELD(R, nDotType),
        DSR_FIELD(R, strDotSize)),
    Named(
        DSR_FIELD(R, nInkVolumeIndex).Always(),
        DSR_FIELD(R, strNozzleMask).Always(),
        DSR_FIELD(R, nPassesPerLine).Always(),
        DSR_FIELD(R, strPJLOption).Always(),
        DSR_FIELD(R, flFeedResolutionPerPass).Always(),
        DSR_FIELD(R, nNozzleMaskCount).Always(),
        DSR_FIELD(R, nEmptyPathLength).Always(),
        DSR_FIELD(R, nAdditionalPrintingTime).Always(),
        DSR_FIELD_AS(R, aUVLampPowerList, UVLampPowerSlots).Always()));

}  // namespace

DSR_TABLE(UVLampPower, Table<UVLampPower>("UVLampPower", kLampFields))
DSR_TABLE(ModeInfo, Table<R, SetReadDefaults>("ModeInfo", kFields).KeyedBy("nModeIndex"))

}  // namespace deviceseries
