#include "deviceseries/ModeInfo.h"

#include <cstring>

namespace deviceseries {
namespace {

constexpr char kUVLampPower[] = "UVLampPower";

// The lamp powers of both positions. Every child with a usable position attribute counts,
// whatever its name; the list is written only when a power differs from its reference power.
struct UVLampPowerSlots {
  static void Read(pugi::xml_node node, std::array<UVLampPower, 2>& slots) {
    xmlio::RequireNode(node, "aUVLampPowerList");
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      UVLampPower working;
      int32_t position = -1;
      if (UVLampPowerIO::Read(child, working, position)) slots[static_cast<size_t>(position)] = working;
    }
  }
  static void Write(XmlWriter& writer, const char* name, const std::array<UVLampPower, 2>& slots) {
    bool changed = false;
    for (const UVLampPower& slot : slots) {
      changed = changed || slot.nForwardPower != slot.nReferencePower || slot.nBackwardPower != slot.nReferencePower;
    }
    writer.StartElement(name);
    if (changed) {
      for (int32_t position = 0; position < 2; ++position) UVLampPowerIO::Write(writer, slots[static_cast<size_t>(position)], position);
    }
    writer.EndElement();
  }
};

using R = ModeInfo;

constexpr FieldSpec<R> kFields[] = {
    // By position, whatever the names.
    DSR_FIELD(R, nModeIndex),
    DSR_FIELD(R, strModeName),
    DSR_FIELD(R, nInkNum),
    DSR_FIELD(R, nInkIndexList),
    DSR_FIELD(R, nBitsPerPixel),
    DSR_FIELD(R, nDotType),
    DSR_FIELD(R, strDotSize),
    // By name, optional.
    DSR_FIELD(R, nInkVolumeIndex),
    DSR_FIELD(R, strNozzleMask),
    DSR_FIELD(R, nPassesPerLine),
    DSR_FIELD(R, strPJLOption),
    DSR_FIELD(R, flFeedResolutionPerPass),
    DSR_FIELD(R, nNozzleMaskCount),
    DSR_FIELD(R, nEmptyPathLength),
    DSR_FIELD(R, nAdditionalPrintingTime),
    DSR_FIELD_AS(R, aUVLampPowerList, UVLampPowerSlots),
};

// nNozzleMaskCount is 0 unless the document names it.
void SetReadDefaults(R& record) { record.nNozzleMaskCount = 0; }

constexpr RecordLayout<R> kLayout = Layout(kFields, 7, 7, SetReadDefaults);

// A power is taken only within 0 to 100.
void ReadPower(pugi::xml_node node, int32_t& power) {
  const int32_t value = xmlio::ReadInteger(node);
  if (value >= 0 && value <= 100) power = value;
}

}  // namespace

void ModeInfoIO::Read(pugi::xml_node element, ModeInfo& record) { ReadRecord(element, record, kLayout); }

void ModeInfoIO::Write(XmlWriter& writer, const ModeInfo& record, const char* name) {
  WriteRecord(writer, name, record, kLayout);
}

bool UVLampPowerIO::Read(pugi::xml_node element, UVLampPower& slot, int32_t& position) {
  const int32_t found = xmlio::ReadIntegerAttribute(element, "position");
  if (static_cast<uint32_t>(found) > 1) return false;
  position = found;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (std::strcmp(child.name(), "nForwardPower") == 0) {
      ReadPower(child, slot.nForwardPower);
    } else if (std::strcmp(child.name(), "nBackwardPower") == 0) {
      ReadPower(child, slot.nBackwardPower);
    }
  }
  return true;
}

void UVLampPowerIO::Write(XmlWriter& writer, const UVLampPower& slot, int32_t position) {
  writer.StartElement(kUVLampPower);
  xmlio::WriteIntegerAttribute(writer, "position", position);
  xmlio::WriteInteger(writer, "nForwardPower", slot.nForwardPower);
  xmlio::WriteInteger(writer, "nBackwardPower", slot.nBackwardPower);
  writer.EndElement();
}

}  // namespace deviceseries
