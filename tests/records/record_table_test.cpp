// The record tables as a checker walks them: every record reachable from the root, and a written
// document whose every element the tables account for, in table order.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/RecordFormat.h"
#include "deviceseries/RecordVisit.h"
#include "support/Documents.h"
#include "support/RecordFixtures.h"
#include "support/TableConformance.h"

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
  testsupport::ExpectMatches(document->document_element(), TableOf<DeviceSeriesModel>());
}

// The fixtures of the record tests that list a record's children in writer order follow the tables.
TEST(RecordTable, WriterOrderFixturesFollowTheTables) {
  using namespace recordtest;
  const struct {
    std::string xml;
    const RecordTable& table;
  } kCases[] = {
      {Compose("ModelInfo", ModelInfoChildren()), TableOf<deviceseries::ModelInfo>()},
      {Compose("PermissionSet", PermissionSetChildren(1)), TableOf<deviceseries::PermissionSet>()},
      {MediaInfoXml(MediaInfoChildren()), TableOf<deviceseries::MediaInfo>()},
      {QualityInfoXml(1, {1, 2}), TableOf<deviceseries::QualityInfo>()},
  };
  for (const auto& fixture : kCases) {
    SCOPED_TRACE(fixture.table.element);
    const auto document = Parse(fixture.xml);
    testsupport::ExpectMatches(document->document_element(), fixture.table);
  }
}

// One visited record as the test sees it: element, holding field, position, key.
struct Visited {
  std::string element;
  std::string field;
  int32_t position;
  std::string key;
  bool operator==(const Visited& other) const {
    return element == other.element && field == other.field && position == other.position && key == other.key;
  }
};

std::ostream& operator<<(std::ostream& out, const Visited& visited) {
  return out << visited.element << " in " << visited.field << " at " << visited.position << " key \"" << visited.key << "\"";
}

TEST(RecordVisit, EveryRecordInDocumentOrderWithItsPlaceAndKey) {
  DeviceSeriesModel model = FullModel();
  model.aInkInfoList[0].nInkIndex = 7;
  model.aInkInfoList.Append({});
  model.aInkInfoList[1].nInkIndex = 9;
  model.aMediaInfoList[0].strMediaName[0] = "Vinyl";
  model.aMediaInfoList[0].strMediaName[4] = "Folie";
  model.aMediaInfoList[0].aPermissionSetList[0].nPermissionIndex = 4;
  std::vector<Visited> visited;
  deviceseries::VisitRecords(&model, TableOf<DeviceSeriesModel>(), [&](const deviceseries::RecordVisit& at) {
    // Calibration's lab values are 21 records alike: the first stands for all.
    if (std::string(at.table.element) == "value" && at.position > 0) return;
    visited.push_back({at.table.element, at.field ? at.field->name : "", at.position, at.KeyText()});
  });
  const std::vector<Visited> expected = {
      {"DeviceSeries", "", -1, ""},
      {"ModelInfo", "aModelInfoList", 0, ""},
      {"InkInfo", "aInkInfoList", 0, "7"},
      {"RGBColor", "lightColor", -1, ""},
      {"RGBColor", "darkColor", -1, ""},
      {"InkInfo", "aInkInfoList", 1, "9"},
      {"RGBColor", "lightColor", -1, ""},
      {"RGBColor", "darkColor", -1, ""},
      {"InkConfigInfo", "aInkConfigInfoList", 0, "0"},
      {"ResolutionInfo", "aResolutionInfoList", 0, "0"},
      {"ModeInfo", "aModeInfoList", 0, "0"},
      {"UVLampPower", "aUVLampPowerList", 0, ""},
      {"UVLampPower", "aUVLampPowerList", 1, ""},
      {"SeparationInfo", "aSeparationInfoList", 0, "0"},
      {"SeparationTable", "aSeparationTableList", 0, ""},
      {"VControlPoint", "aVControlPointList", 0, "0"},
      {"PatternInfo", "aPatternInfoList", 0, "0"},
      {"commandSet", "commandSet", -1, ""},
      {"MediaInfo", "aMediaInfoList", 0, "Vinyl"},
      {"PermissionSet", "aPermissionSetList", 0, "4"},
      {"screenOption", "screenOption", -1, ""},
      {"CalibrationInfo", "aCalibrationInfoList", 0, ""},
      {"value", "lab", 0, ""},
      {"QualityInfo", "aQualityInfoList", 0, "0"},
      {"TimeStamp", "TimeStamp", -1, ""},
      {"PrintChartFileInfoSet", "aPrintChartFileInfoSetList", 0, "0"},
      {"InkVolumeInfo", "aInkVolumeInfoList", 0, "0"},
  };
  EXPECT_EQ(visited, expected);
}

TEST(RecordVisit, HandsEachRecordWithWhatHoldsIt) {
  DeviceSeriesModel model = FullModel();
  model.aMediaInfoList.Append(model.aMediaInfoList[0]);
  model.aMediaInfoList[1].aPermissionSetList.Append(model.aMediaInfoList[1].aPermissionSetList[0]);
  std::vector<std::string> paths;
  deviceseries::VisitRecords(model, [&](const deviceseries::PermissionSet& set, const deviceseries::RecordVisit& at) {
    // The record handed over typed is the one the visit stands at, held by its medium.
    EXPECT_EQ(&set, &at.As<deviceseries::PermissionSet>());
    ASSERT_NE(at.parent, nullptr);
    const auto& medium = at.parent->As<deviceseries::MediaInfo>();
    EXPECT_EQ(&medium.aPermissionSetList[at.position], &set);
    EXPECT_EQ(at.parent->parent->parent, nullptr);
    paths.push_back(std::to_string(at.parent->position) + "/" + at.field->name + "/" + std::to_string(at.position));
  });
  EXPECT_EQ(paths, (std::vector<std::string>{"0/aPermissionSetList/0", "1/aPermissionSetList/0", "1/aPermissionSetList/1"}));
}

// Every record type the tables reach is one the typed visit hands over: a type missing from its
// list would be passed over silently by every typed visitor (the visit throws instead).
TEST(RecordVisit, TypedVisitKnowsEveryRecordType) {
  const DeviceSeriesModel model = FullModel();
  size_t untyped = 0, typed = 0;
  std::set<std::string> elements;
  deviceseries::VisitRecords(&model, TableOf<DeviceSeriesModel>(), [&](const deviceseries::RecordVisit& at) {
    ++untyped;
    elements.insert(at.table.element);
  });
  ASSERT_NO_THROW(deviceseries::VisitRecords(model, [&typed](const auto&, const deviceseries::RecordVisit&) { ++typed; }));
  EXPECT_EQ(typed, untyped);
  std::set<std::string> tables;
  CollectTables(TableOf<DeviceSeriesModel>(), tables);
  EXPECT_EQ(elements, tables) << "the full model lacks a record of some table";
  // A visitor that takes one type sees only records of that type.
  int inks = 0;
  deviceseries::VisitRecords(model, [&inks](const deviceseries::InkInfo&, const deviceseries::RecordVisit&) { ++inks; });
  EXPECT_EQ(inks, model.aInkInfoList.GetSize());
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
constexpr auto kProbeFields = deviceseries::Fields(deviceseries::Named(DSR_FIELD(Probe, a).Always()));
constexpr RecordTable kProbeTable = deviceseries::Table<Probe, nullptr, AskForB>("Probe", kProbeFields);

// A record is known by an integer or a localized text; a table keyed by another field is refused
// (at compile time where the table is constexpr, as every record's is).
struct Named {
  std::string strName;
  int32_t nIndex = 0;
};
constexpr auto kNamedFields = deviceseries::Fields(deviceseries::Named(DSR_FIELD(Named, strName).Always(), DSR_FIELD(Named, nIndex).Always()));
constexpr RecordTable kNamedTable = deviceseries::Table<Named>("Named", kNamedFields);

TEST(RecordTable, KeyIsAnIntegerOrALocalizedText) {
  EXPECT_THROW((void)kNamedTable.KeyedBy("strName"), std::logic_error);
  EXPECT_THROW((void)kNamedTable.KeyedBy("nOther"), std::logic_error);
  const RecordTable keyed = kNamedTable.KeyedBy("nIndex");
  EXPECT_EQ(keyed.KeyField(), &kNamedFields[1]);
  EXPECT_EQ(keyed.keyLanguage, nullptr);
  EXPECT_STREQ(TableOf<deviceseries::MediaInfo>().keyLanguage, "English");
}

// Each named field says when it is written, and a field read by position is always written: a row
// that says nothing, or a positional one written on a condition, is refused (at compile time in a
// record's constexpr table).
bool Positive(const Named& record) { return record.nIndex > 0; }

TEST(RecordTable, EveryNamedFieldSaysWhenItIsWritten) {
  EXPECT_THROW((void)deviceseries::Table<Named>("Named", deviceseries::Fields(deviceseries::Named(DSR_FIELD(Named, nIndex)))),
               std::logic_error);
  EXPECT_THROW((void)deviceseries::Table<Named>("Named", deviceseries::Fields(deviceseries::Required(
                                                             DSR_FIELD(Named, nIndex).When<Positive>()))),
               std::logic_error);
  static const auto fields = deviceseries::Fields(deviceseries::Required(DSR_FIELD(Named, strName)),
                                                  deviceseries::Named(DSR_FIELD(Named, nIndex).When<Positive>()));
  const RecordTable table = deviceseries::Table<Named>("Named", fields);
  EXPECT_EQ(table[0].writing, deviceseries::Writing::kAlways);
  EXPECT_EQ(table[1].writing, deviceseries::Writing::kWhen);
}

TEST(RecordTable, HookNamingAMemberOutsideTheTableFails) {
  const auto document = recordtest::Parse("<Probe><a>1</a><b>2</b></Probe>");
  Probe probe;
  EXPECT_THROW(deviceseries::ReadRecord(document->document_element(), &probe, kProbeTable), std::logic_error);
}

}  // namespace
