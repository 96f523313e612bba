// What else walks a document's structure is checked against the record tables: the benchmark's
// document generator (kept independent of the library on purpose, so that it measures documents the
// library did not write) and the fuzz dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "bench/DocGenerator.h"
#include "deviceseries/DeviceSeries.h"
#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/RecordTable.h"
#include "deviceseries/RecordVisit.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/RecordFixtures.h"
#include "support/TableConformance.h"
#include "support/TempFolder.h"
#include "tools/dsrtool/Lint.h"
#include "xmlio/ElementValues.h"

namespace {

// A generated document lints clean (every element in its place, every reference resolved) and is
// written back byte for byte: a field added to a table but not to the generator fails here rather
// than in the benchmark's round trip.
TEST(RecordTables, TheBenchmarkGeneratorFollowsThem) {
  bench::TextOut out(nullptr, false);
  bench::DocumentOptions options;
  options.targetBytes = 256 * 1024;
  ASSERT_GT(bench::WriteDocument(out, options), 0);
  const std::string generated = out.Buffer();
  const testsupport::TempFolder folder;
  const std::string path = folder.Write("generated.dsr", generated);
  for (const dsrtool::LintFinding& finding : dsrtool::LintFile(path, nullptr)) {
    ADD_FAILURE() << finding.line << ":" << finding.column << ": " << finding.message << " [" << finding.rule << "]";
  }
  deviceseries::DeviceSeriesModel model;
  xmlio::DeviceSeriesIO2 reader(path);
  ASSERT_TRUE(reader.Read(model)) << reader.LastError();
  const std::string written = testsupport::WrittenDocument(model, options.version);
  if (written != generated) {
    size_t at = 0;
    while (at < written.size() && at < generated.size() && written[at] == generated[at]) ++at;
    ADD_FAILURE() << "the generated document differs from its round trip at byte " << at << ":\n  generated: "
                  << generated.substr(at > 80 ? at - 80 : 0, 160) << "\n  written:   " << written.substr(at > 80 ? at - 80 : 0, 160);
  }
}

// The generator writes each record's elements in the order of its table, and a small document
// already holds every record of the tables: a field added to a table, or moved in it, fails here
// at the record and the field, before the benchmark's round trip goes wrong far from the cause.
TEST(RecordTables, TheBenchmarkGeneratorWritesEveryRecordInTableOrder) {
  bench::TextOut out(nullptr, false);
  bench::DocumentOptions options;
  options.targetBytes = 64 * 1024;
  ASSERT_GT(bench::WriteDocument(out, options), 0);
  const auto document = recordtest::Parse(out.Buffer());
  const pugi::xml_node root = document->document_element();
  ASSERT_STREQ(root.name(), "DeviceSeries");
  testsupport::ExpectMatches(root, deviceseries::TableOf<deviceseries::DeviceSeriesModel>());

  deviceseries::DeviceSeriesModel model;
  deviceseries::ReadDeviceSeries(root, model);
  std::set<std::string> generated, tables;
  deviceseries::VisitRecords(&model, deviceseries::TableOf<deviceseries::DeviceSeriesModel>(),
                             [&generated](const deviceseries::RecordVisit& at) { generated.insert(at.table.element); });
  std::set<const deviceseries::RecordTable*> seen;
  const std::function<void(const deviceseries::RecordTable&)> collect = [&](const deviceseries::RecordTable& table) {
    if (!seen.insert(&table).second) return;
    tables.insert(table.element);
    for (const deviceseries::Field& field : table) {
      if (const deviceseries::RecordTable* nested = field.Entries()) collect(*nested);
    }
  };
  collect(deviceseries::TableOf<deviceseries::DeviceSeriesModel>());
  EXPECT_EQ(generated, tables) << "the generated document lacks a record of some table";
}

// Every element name of the tables, their list entries and the languages.
void Names(const deviceseries::RecordTable& table, std::set<std::string>& names, std::set<const deviceseries::RecordTable*>& seen) {
  if (!seen.insert(&table).second) return;
  for (const deviceseries::Field& field : table) {
    names.insert(field.name);
    const deviceseries::Shape& shape = field.shape;
    if (shape.entryName) names.insert(std::string(shape.entryName) + (shape.numbered ? "0" : ""));
    // Entries of a list of records are named by their table; a nested record by its field.
    if (!shape.entryName && shape.kind != deviceseries::ValueKind::kRecord && shape.table) names.insert(shape.table().element);
    if (const deviceseries::RecordTable* nested = field.Entries()) Names(*nested, names, seen);
  }
}

TEST(RecordTables, TheFuzzDictionaryNamesEveryElement) {
  const std::string dictionary = testsupport::ReadFile(std::filesystem::path(DURAVIX_SOURCE_DIR) / "fuzz" / "roundtrip.dict");
  std::set<std::string> names;
  std::set<const deviceseries::RecordTable*> seen;
  names.insert("DeviceSeries");
  Names(deviceseries::TableOf<deviceseries::DeviceSeriesModel>(), names, seen);
  for (int i = 0; i < xmlio::kLanguageCount; ++i) names.insert(xmlio::LanguageName(i));
  for (const std::string& name : names) {
    EXPECT_NE(dictionary.find("\"<" + name + ">\""), std::string::npos) << name << " is missing from fuzz/roundtrip.dict";
  }
}

}  // namespace
