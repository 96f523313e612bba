// The record tables as a checker walks them: every record reachable from the root, and a written
// document whose every element the tables account for, in table order.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/RecordFormat.h"
#include "support/Documents.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::DeviceSeriesModel;
using deviceseries::Field;
using deviceseries::RecordTable;
using deviceseries::Section;
using deviceseries::TableOf;
using deviceseries::ValueKind;

void CollectTables(const RecordTable& table, std::set<std::string>& elements) {
  if (!elements.insert(table.element).second) return;
  for (const Field& field : table) {
    if (const RecordTable* nested = field.Entries()) CollectTables(*nested, elements);
  }
}

TEST(RecordTable, TheRootReachesEveryRecord) {
  std::set<std::string> elements;
  CollectTables(TableOf<DeviceSeriesModel>(), elements);
  const std::set<std::string> expected = {
      "DeviceSeries",   "ModelInfo",       "InkInfo",     "RGBColor",      "InkConfigInfo", "ResolutionInfo",
      "ModeInfo",       "UVLampPower",     "SeparationInfo", "SeparationTable", "VControlPoint", "PatternInfo",
      "commandSet",     "MediaInfo",       "PermissionSet", "screenOption", "CalibrationInfo", "value",
      "QualityInfo",    "TimeStamp",       "PrintChartFileInfoSet", "InkVolumeInfo"};
  EXPECT_EQ(elements, expected);
}

// The name entry `index` of an array or list is written with.
std::string EntryName(const Field& field, size_t index) {
  if (!field.shape.entryName) return field.Entries()->element;
  if (field.shape.numbered) return field.shape.entryName + std::to_string(index);
  return field.shape.entryName;
}

void ExpectMatches(pugi::xml_node element, const RecordTable& table);

// The children of one field's element as its shape says.
void ExpectValueMatches(pugi::xml_node node, const Field& field) {
  SCOPED_TRACE(xmlio::DescribeNode(node));
  switch (field.shape.kind) {
    case ValueKind::kRecord:
      ExpectMatches(node, *field.Entries());
      break;
    case ValueKind::kFixedArray:
    case ValueKind::kValueList:
    case ValueKind::kRecordList: {
      size_t index = 0;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++index) {
        EXPECT_EQ(child.name(), EntryName(field, index));
        if (field.shape.entryAttribute) {
          EXPECT_TRUE(child.attribute(field.shape.entryAttribute)) << child.name();
        }
        if (const RecordTable* entries = field.Entries()) ExpectMatches(child, *entries);
      }
      if (field.shape.kind == ValueKind::kFixedArray) {
        EXPECT_EQ(index, field.shape.count);
      }
      break;
    }
    case ValueKind::kLocalizedString: {
      int language = 0;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        EXPECT_STREQ(child.name(), xmlio::LanguageName(language++));
      }
      EXPECT_EQ(language, xmlio::kLanguageCount);
      break;
    }
    default:
      EXPECT_FALSE(node.first_child() && node.first_child().type() == pugi::node_element) << "a scalar holds no elements";
  }
}

// Every child of `element` is the next field of `table` (fields written only on a condition may be
// missing), and nothing is left over.
void ExpectMatches(pugi::xml_node element, const RecordTable& table) {
  const Field* field = table.begin();
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    while (field != table.end() && field->writeIf && child.name() != std::string(field->name)) ++field;
    ASSERT_NE(field, table.end()) << "no field for " << xmlio::DescribeNode(child);
    EXPECT_EQ(child.name(), std::string(field->name));
    ExpectValueMatches(child, *field);
    ++field;
  }
  for (; field != table.end(); ++field) EXPECT_TRUE(field->writeIf) << table.element << " lacks " << field->name;
}

// A model with one record in every list and every conditional field written.
DeviceSeriesModel FullModel() {
  DeviceSeriesModel model;
  model.aModelInfoList.Append({});
  model.aModelInfoList[0].strRequiredFirmwareVersion = "1.0";
  model.aModelInfoList[0].strRecommendedFirmwareVersion = "1.1";
  model.aInkInfoList.Append({});
  model.aInkConfigInfoList.Append({});
  model.aResolutionInfoList.Append({});
  model.aModeInfoList.Append({});
  model.aModeInfoList[0].aUVLampPowerList[1].nForwardPower = 50;
  model.aSeparationInfoList.Append({});
  model.aSeparationInfoList[0].aSeparationTableList.Append({});
  model.aSeparationInfoList[0].aSeparationTableList[0].eType = 1;
  model.aSeparationInfoList[0].anInputChannelInkIndexList.Append(3);
  model.aVControlPointList.Append({});
  model.aPatternInfoList.Append({});
  model.aMediaInfoList.Append({});
  deviceseries::PermissionSet permission;
  permission.eScreen = 8;
  permission.bRecommended = !permission.bVisiblePermission;
  permission.screenOption.flDegrees.Append(15.0f);
  permission.screenOption.flDegrees.Append(45.0f);
  permission.aCalibrationInfoList.Append({});
  permission.anInkConfigIndexList.Append(1);
  permission.anVControlIndexList.Append(2);
  permission.anFMPatternIndexList.Append(3);
  model.aMediaInfoList[0].aPermissionSetList.Append(permission);
  model.aMediaInfoList[0].aQualityInfoList.Append({});
  model.aMediaInfoList[0].aQualityInfoList[0].anPermissionIndexList.Append(0);
  model.aPrintChartFileInfoSetList.Append({});
  model.aInkVolumeInfoList.Append({});
  model.aInkVolumeInfoList[0].astrInkVolumeList.Append("1.00");
  return model;
}

TEST(RecordTable, WrittenDocumentFollowsTheTables) {
  DeviceSeriesModel model = FullModel();
  const auto document = recordtest::Parse(testsupport::WrittenDocument(model));
  ExpectMatches(document->document_element(), TableOf<DeviceSeriesModel>());
}

TEST(RecordTable, SectionsFollowOneAnother) {
  const RecordTable& media = TableOf<deviceseries::MediaInfo>();
  EXPECT_EQ(media[media.required].name, std::string("TimeStamp"));
  EXPECT_EQ(media[media.required].section, Section::kPositional);
  EXPECT_EQ(media.FindNamed("TimeStamp"), nullptr);
  ASSERT_NE(media.FindNamed("bVisibleMedia"), nullptr);
  EXPECT_EQ(media.FindNamed("bVisibleMedia")->section, Section::kNamed);
  const RecordTable& table = TableOf<deviceseries::SeparationTable>();
  EXPECT_TRUE(table[1].deferred);
  EXPECT_EQ(table[1].shape.kind, ValueKind::kOutputTable);
}

// A hook that asks for a member its table lacks fails the read instead of reading another field.
struct Probe {
  int32_t a = 0;
  int32_t b = 0;
};
void AskForB(Probe&, const deviceseries::Seen& seen) { (void)seen.Has<&Probe::b>(); }
constexpr auto kProbeFields = deviceseries::Fields(deviceseries::Named(DSR_FIELD(Probe, a)));
constexpr RecordTable kProbeTable = deviceseries::Table<Probe, nullptr, AskForB>("Probe", kProbeFields);

TEST(RecordTable, HookNamingAMemberOutsideTheTableFails) {
  const auto document = recordtest::Parse("<Probe><a>1</a><b>2</b></Probe>");
  Probe probe;
  EXPECT_THROW(deviceseries::ReadRecord(document->document_element(), &probe, kProbeTable), std::logic_error);
}

}  // namespace
