#include "deviceseries/InkInfo.h"

namespace deviceseries {
namespace {

constexpr char kInkIndexSlot[] = "nInkIndex";

constexpr FieldSpec<InkInfo> kInkFields[] = {
    DSR_FIELD(InkInfo, nInkIndex),
    DSR_FIELD(InkInfo, strLongInkName),
    DSR_FIELD(InkInfo, strShortInkName),
    DSR_FIELD_AS(InkInfo, lightColor, NestedRecord<RGBColorIO>),
    DSR_FIELD_AS(InkInfo, darkColor, NestedRecord<RGBColorIO>),
    DSR_FIELD(InkInfo, flPrice),
    DSR_FIELD(InkInfo, nCapacity),
};
constexpr RecordLayout<InkInfo> kInkLayout = Layout(kInkFields, 5, 5);

constexpr FieldSpec<InkConfigInfo> kInkConfigFields[] = {
    DSR_FIELD(InkConfigInfo, nInkConfigIndex),
    DSR_FIELD(InkConfigInfo, strInkConfigName),
    DSR_FIELD(InkConfigInfo, strFolderName),
    DSR_FIELD_AS(InkConfigInfo, nInkIndexList, FixedIntegerArray<24, SameNamedSlots<kInkIndexSlot>>),
};
// All four by position; there are no named fields, so later children are ignored.
constexpr RecordLayout<InkConfigInfo> kInkConfigLayout = Layout(kInkConfigFields, 4, 4);

// A colour component keeps the low 8 bits of the integer read (300 gives 44, -1 gives 255).
uint8_t ReadComponent(pugi::xml_node node) {
  return static_cast<uint8_t>(static_cast<uint32_t>(xmlio::ReadInteger(node)) & 0xFFu);
}

}  // namespace

void RGBColorIO::Read(pugi::xml_node element, RGBColor& record) {
  xmlio::RequireNode(element, "colour");
  xmlio::ChildCursor cursor(element);
  record.R = ReadComponent(cursor.Take("R"));
  record.G = ReadComponent(cursor.Take("G"));
  record.B = ReadComponent(cursor.Take("B"));
}

void RGBColorIO::Write(XmlWriter& writer, const RGBColor& record, const char* name) {
  writer.StartElement(name);
  xmlio::WriteInteger(writer, "R", record.R);
  xmlio::WriteInteger(writer, "G", record.G);
  xmlio::WriteInteger(writer, "B", record.B);
  writer.EndElement();
}

void InkInfoIO::Read(pugi::xml_node element, InkInfo& record) { ReadRecord(element, record, kInkLayout); }

void InkInfoIO::Write(XmlWriter& writer, const InkInfo& record, const char* name) {
  WriteRecord(writer, name, record, kInkLayout);
}

void InkConfigInfoIO::Read(pugi::xml_node element, InkConfigInfo& record) {
  ReadRecord(element, record, kInkConfigLayout);
}

void InkConfigInfoIO::Write(XmlWriter& writer, const InkConfigInfo& record, const char* name) {
  WriteRecord(writer, name, record, kInkConfigLayout);
}

}  // namespace deviceseries
