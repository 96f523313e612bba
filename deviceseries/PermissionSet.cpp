#include "deviceseries/PermissionSet.h"

#include <string>

namespace deviceseries {
namespace {

constexpr char kInkConfigIndex[] = "anInkConfigIndex";
constexpr char kVControlIndex[] = "anVControlIndex";
constexpr char kFMPatternIndex[] = "anFMPatternIndex";

// eDirection: the whole 32-bit value as a signed decimal. An upper half other than 1 or 2 is
// replaced by the direction the flags name (2 when bit 1 is set, else 1 when bit 0 is set).
struct Direction {
  static void Read(pugi::xml_node node, uint32_t& value) {
    value = static_cast<uint32_t>(xmlio::ReadInteger(node));
    uint32_t upper = value >> 16;
    const uint32_t lower = value & 0xFFFFu;
    if (upper != 1 && upper != 2) {
      if (lower & 2u) upper = 2;
      else if (lower & 1u) upper = 1;
    }
    value = (upper << 16) | lower;
  }
  static void Write(XmlWriter& writer, const char* name, uint32_t value) {
    xmlio::WriteInteger(writer, name, static_cast<int32_t>(value));
  }
};

// flDegrees: the list emptied, then every child appended whatever its name; written as
// flDegree0, flDegree1, ...
struct ScreenAngles {
  static void Read(pugi::xml_node node, RecordArray<float>& angles) {
    xmlio::RequireNode(node, "flDegrees");
    angles.RemoveAll();
    ReadBudget* budget = ReadBudget::Active();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (budget) budget->Charge(sizeof(float), "flDegrees");
      if (angles.Append(xmlio::NarrowToFloat(xmlio::ReadReal(child))) < 0) throw std::bad_alloc();
    }
  }
  static void Write(XmlWriter& writer, const char* name, const RecordArray<float>& angles) {
    writer.StartElement(name);
    for (int32_t i = 0; i < angles.GetSize(); ++i) xmlio::WriteReal(writer, "flDegree" + std::to_string(i), angles[i]);
    writer.EndElement();
  }
};

constexpr FieldSpec<ScreenOption> kScreenFields[] = {
    DSR_FIELD(ScreenOption, bUseCustomSetting),
    DSR_FIELD(ScreenOption, nLineCount),
    DSR_FIELD(ScreenOption, eDotShape),
    DSR_FIELD_AS(ScreenOption, flDegrees, ScreenAngles),
};

// Each screenOption element starts from the screen defaults; its angles are kept until it names some.
void ResetScreen(ScreenOption& record) {
  record.bUseCustomSetting = false;
  record.nLineCount = 30;
  record.eDotShape = 1;
}

constexpr RecordLayout<ScreenOption> kScreenLayout = Layout(kScreenFields, 0, 0, ResetScreen);

using R = PermissionSet;

bool IsCustomScreen(const R& record) { return record.eScreen == 8; }
bool RecommendationDiffers(const R& record) { return record.bRecommended != record.bVisiblePermission; }

constexpr size_t kRecommendedField = 17;

constexpr FieldSpec<R> kFields[] = {
    // By position, whatever the names.
    DSR_FIELD(R, nPermissionIndex),
    DSR_FIELD_AS(R, anInkConfigIndexList, ValueList<int32_t, kInkConfigIndex, ListRead::kReplace>),
    DSR_FIELD(R, nResolutionIndex),
    DSR_FIELD(R, nModeIndex),
    // By name, optional. The three lists below add the entries of a repeated element.
    DSR_FIELD(R, nPassmaskIndex),
    DSR_FIELD_AS(R, eDirection, Direction),
    DSR_FIELD(R, eScreen),
    DSR_FIELD_AS(R, screenOption, NestedRecord<ScreenOptionIO>).When(IsCustomScreen),
    DSR_FIELD_AS(R, anVControlIndexList, ValueList<int32_t, kVControlIndex>),
    DSR_FIELD_AS(R, anFMPatternIndexList, ValueList<int32_t, kFMPatternIndex>),
    DSR_FIELD(R, nSeparationIndex),
    DSR_FIELD_AS(R, aCalibrationInfoList, RecordList<CalibrationInfoIO>),
    DSR_FIELD(R, nInkLimit),
    DSR_FIELD(R, strPrinterProfile),
    DSR_FIELD(R, nScanSpeed),
    DSR_FIELD(R, nFeedSpeed),
    DSR_FIELD(R, bVisiblePermission),
    DSR_FIELD(R, bRecommended).When(RecommendationDiffers),
    DSR_FIELD(R, nRealPassCount),
    DSR_FIELD(R, strNextPermissionIndex),
};
static_assert(kFields[kRecommendedField].name[1] == 'R', "kRecommendedField indexes bRecommended");

void SetReadDefaults(R& record) {
  record.eScreen = 1;
  record.anVControlIndexList.RemoveAll();
}

// Without its own element, bRecommended follows bVisiblePermission.
void CompleteRecommendation(R& record, pugi::xml_node, const SeenFields& seen) {
  if (!seen.test(kRecommendedField)) record.bRecommended = record.bVisiblePermission;
}

constexpr RecordLayout<R> kLayout = Layout(kFields, 4, 4, SetReadDefaults, CompleteRecommendation);

float ReadFloat(pugi::xml_node node) { return xmlio::NarrowToFloat(xmlio::ReadReal(node)); }

}  // namespace

void ScreenOptionIO::Read(pugi::xml_node element, ScreenOption& record) { ReadRecord(element, record, kScreenLayout); }

void ScreenOptionIO::Write(XmlWriter& writer, const ScreenOption& record, const char* name) {
  WriteRecord(writer, name, record, kScreenLayout);
}

void CalibrationInfoIO::Read(pugi::xml_node element, CalibrationInfo& record) {
  xmlio::RequireNode(element, kElement);
  xmlio::ChildCursor cursor(element);
  record.nOutputLimit = xmlio::ReadInteger(cursor.Take("nOutputLimit"));
  xmlio::ChildCursor density(cursor.Take("density"));
  for (float& value : record.density) value = ReadFloat(density.Take("value"));
  xmlio::ChildCursor lab(cursor.Take("lab"));
  for (LabValue& value : record.lab) {
    xmlio::ChildCursor components(lab.Take("value"));
    value.l = ReadFloat(components.Take("l"));
    value.a = ReadFloat(components.Take("a"));
    value.b = ReadFloat(components.Take("b"));
  }
}

void CalibrationInfoIO::Write(XmlWriter& writer, const CalibrationInfo& record, const char* name) {
  writer.StartElement(name);
  xmlio::WriteInteger(writer, "nOutputLimit", record.nOutputLimit);
  writer.StartElement("density");
  for (const float value : record.density) xmlio::WriteReal(writer, "value", value);
  writer.EndElement();
  writer.StartElement("lab");
  for (const LabValue& value : record.lab) {
    writer.StartElement("value");
    xmlio::WriteReal(writer, "l", value.l);
    xmlio::WriteReal(writer, "a", value.a);
    xmlio::WriteReal(writer, "b", value.b);
    writer.EndElement();
  }
  writer.EndElement();
  writer.EndElement();
}

void PermissionSetIO::Read(pugi::xml_node element, PermissionSet& record) { ReadRecord(element, record, kLayout); }

void PermissionSetIO::Write(XmlWriter& writer, const PermissionSet& record, const char* name) {
  WriteRecord(writer, name, record, kLayout);
}

}  // namespace deviceseries
