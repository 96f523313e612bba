// PrintChartFileInfoSet and InkVolumeInfo: records read entirely by name, lists that take only
// children of the record's name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/InkVolumeInfo.h"
#include "record_test_support.h"

namespace {

using deviceseries::InkVolumeInfo;
using deviceseries::InkVolumeInfoIO;
using deviceseries::PrintChartFileInfoSet;
using deviceseries::PrintChartFileInfoSetIO;
using deviceseries::RecordArray;
using namespace recordtest;

// Checks records whose children are all found by name, first alone through their IO types, then
// inside the lists the root model holds. For a list, ListMember picks the model's member and
// ListField the matching table entry; ReadList and WriteList run that entry against a temporary
// model. Missing children leave defaults and the writer puts out every field in a fixed order, so
// results can be compared with one canonical text, such as the one composed from these chart
// children.
const Children kChartChildren = {{"nIndex", "2"},
                                 {"strCalibrationFileName", "calib.tif"},
                                 {"strInkLimitFileName", "limit.tif"},
                                 {"strTestPrintFileName", "test print.tif"}};

// Composes the canonical form, index first and list second. It serves both as input and as the
// expected output, so it has to follow the writer's order.
std::string Volume(int index, const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += El("strInkVolume_pl", text);
  return El("InkVolumeInfo", El("nInkVolumeIndex", std::to_string(index)) + El("astrInkVolumeList", list));
}

// The root's member holding the list of IO's records, and the root's field that reads and writes it.
auto ListMember(PrintChartFileInfoSetIO*) { return &deviceseries::DeviceSeriesModel::aPrintChartFileInfoSetList; }
// The pointer parameter only selects the overload by type; callers pass null and it is not
// dereferenced.
auto ListMember(InkVolumeInfoIO*) { return &deviceseries::DeviceSeriesModel::aInkVolumeInfoList; }

template <class IO>
const deviceseries::Field& ListField() {
  // The field name is derived from the record's element name: "InkVolumeInfo" gives
  // "aInkVolumeInfoList". Renaming a list in the root without keeping this pattern makes the
  // lookup fail.
  const std::string name = std::string("a") + deviceseries::TableOf<typename IO::Record>().element + "List";
  const deviceseries::Field* field = deviceseries::TableOf<deviceseries::DeviceSeriesModel>().FindNamed(name);
  // Throwing here reports the name that was looked up, where dereferencing the null pointer would
  // be undefined behaviour.
  if (!field) throw std::logic_error("the root has no list " + name);
  return *field;
}

template <class IO>
RecordArray<typename IO::Record> ReadList(std::string_view xml, RecordArray<typename IO::Record> list = {}) {
  // The parsed document has to stay in a local until the read is done, because the element passed
  // to the field is only a handle into it.
  const auto document = Parse(xml);
  deviceseries::DeviceSeriesModel model;
  auto& held = model.*ListMember(static_cast<IO*>(nullptr));
  // The model starts with the caller's records, which lets a test see whether reading appends or
  // replaces.
  held = list;
  ListField<IO>().read(document->document_element(), &model);
  return held;
}

// IO must be named explicitly at the call, since it cannot be deduced from a parameter that
// mentions only IO::Record.
template <class IO>
std::string WriteList(const RecordArray<typename IO::Record>& list) {
  deviceseries::DeviceSeriesModel model;
  model.*ListMember(static_cast<IO*>(nullptr)) = list;
  xmlio::StringSink sink;
  xmlio::XmlWriter writer(sink);
  // The field's own name becomes the outer element, so the result can be compared with a complete
  // list element.
  ListField<IO>().write(writer, ListField<IO>().name, &model);
  writer.Finish();
  return sink.text;
}

std::vector<std::string> Texts(const InkVolumeInfo& volume) {
  return std::vector<std::string>(volume.astrInkVolumeList.begin(), volume.astrInkVolumeList.end());
}

TEST(PrintChartFileInfoSet, ChildrenByNameInAnyOrder) {
  const std::string xml = Compose("PrintChartFileInfoSet", kChartChildren);
  EXPECT_EQ(Rewrite<PrintChartFileInfoSetIO>(xml), xml);
  // After the two insertions the order is nIndex 9, strTestPrintFileName, strOther,
  // strInkLimitFileName, strCalibrationFileName, nIndex 2. Writing the record back must restore
  // the canonical order and drop strOther.
  Children reversed(kChartChildren.rbegin(), kChartChildren.rend());
  reversed.insert(reversed.begin() + 1, {"strOther", "x"});
  reversed.insert(reversed.begin(), {"nIndex", "9"});  // the later one wins
  const PrintChartFileInfoSet chart = Read<PrintChartFileInfoSetIO>(Compose("PrintChartFileInfoSet", reversed));
  EXPECT_EQ(chart.nIndex, 2);
  EXPECT_EQ(chart.strTestPrintFileName, "test print.tif");
  EXPECT_EQ(Write<PrintChartFileInfoSetIO>(chart), xml);

  // No child is required: an empty element reads without failure and is written with every field
  // present.
  const PrintChartFileInfoSet empty = Read<PrintChartFileInfoSetIO>("<PrintChartFileInfoSet/>");
  EXPECT_EQ(empty.nIndex, 0);
  EXPECT_EQ(Write<PrintChartFileInfoSetIO>(empty),
            "<PrintChartFileInfoSet><nIndex>0</nIndex><strCalibrationFileName/><strInkLimitFileName/>"
            "<strTestPrintFileName/></PrintChartFileInfoSet>");
}

TEST(PrintChartFileInfoSet, ListTakesOnlyRecordsOfItsName) {
  const std::string first = Compose("PrintChartFileInfoSet", kChartChildren);
  const std::string second = El("PrintChartFileInfoSet", El("nIndex", "3"));
  const auto list = ReadList<PrintChartFileInfoSetIO>(
      El("aPrintChartFileInfoSetList", first + El("ChartSet", El("nIndex", "7")) + "text" + second));
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0].nIndex, 2);
  EXPECT_EQ(list[1].nIndex, 3);
  // The second record was given with an index only, but is written with its three empty file names
  // too, so the expected text comes from the writer, not from the input string.
  EXPECT_EQ(WriteList<PrintChartFileInfoSetIO>(list),
            El("aPrintChartFileInfoSetList", first + Write<PrintChartFileInfoSetIO>(list[1])));

  const auto empty = ReadList<PrintChartFileInfoSetIO>("<aPrintChartFileInfoSetList/>");
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(WriteList<PrintChartFileInfoSetIO>(empty), "<aPrintChartFileInfoSetList/>");
  // Records are appended to what the list holds.
  EXPECT_EQ(ReadList<PrintChartFileInfoSetIO>(El("aPrintChartFileInfoSetList", second), list).GetSize(), 3);
}

TEST(InkVolumeInfo, TextsComeBackUnchanged) {
  // Entries are plain text, not numbers: the trailing zero of "3.50" and the blanks around " 2.00
  // , 4.00 " must survive. The empty string still counts as an entry, and the last one needs
  // escaping in XML.
  const std::vector<std::string> texts = {"3.50", "7.00,10.50,14.00", " 2.00 , 4.00 ", "large dots", "", "&<>\"'"};
  InkVolumeInfo volume;
  volume.nInkVolumeIndex = 4;
  for (const std::string& text : texts) volume.astrInkVolumeList.Append(text);
  const std::string written = Write<InkVolumeInfoIO>(volume);
  const InkVolumeInfo read = Read<InkVolumeInfoIO>(written);
  EXPECT_EQ(read.nInkVolumeIndex, 4);
  EXPECT_EQ(Texts(read), texts);
  EXPECT_EQ(Write<InkVolumeInfoIO>(read), written);
}

// A repeated child acts differently by kind: the index is overwritten (5, then 1, gives 1), while
// a second list adds its entries to those of the first.
TEST(InkVolumeInfo, Cases) {
  struct Case {
    const char* what;
    std::string xml;
    int index;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"written form", Volume(1, {"1.00", "2.00"}), 1, {"1.00", "2.00"}},
      {"no list", El("InkVolumeInfo", El("nInkVolumeIndex", "1")), 1, {}},
      {"empty element", "<InkVolumeInfo/>", 0, {}},
      {"other entry names skipped",
       El("InkVolumeInfo", El("astrInkVolumeList", El("strInkVolume_pl", "1.00") + El("strInkVolume", "x") +
                                                       El("strInkVolume_pl", "2.00")) +
                               El("nInkVolumeIndex", "1")),
       1, {"1.00", "2.00"}},
      {"list twice: entries of both",
       El("InkVolumeInfo", El("astrInkVolumeList", El("strInkVolume_pl", "1.00")) + El("nInkVolumeIndex", "5") +
                               El("astrInkVolumeList", El("strInkVolume_pl", "2.00")) + El("nInkVolumeIndex", "1")),
       1, {"1.00", "2.00"}},
      {"other children skipped", El("InkVolumeInfo", El("nIndex", "3") + El("nInkVolumeIndex", "1")), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InkVolumeInfo volume = Read<InkVolumeInfoIO>(c.xml);
    EXPECT_EQ(volume.nInkVolumeIndex, c.index);
    EXPECT_EQ(Texts(volume), c.texts);
    // Whatever the input looked like, the output is the canonical form, so a record read without a
    // list gains an empty one.
    EXPECT_EQ(Write<InkVolumeInfoIO>(volume), Volume(c.index, c.texts));
  }
  EXPECT_EQ(Write<InkVolumeInfoIO>(InkVolumeInfo{}),
            "<InkVolumeInfo><nInkVolumeIndex>0</nInkVolumeIndex><astrInkVolumeList/></InkVolumeInfo>");
}

// Names are compared whole: "InkVolume" is the start of "InkVolumeInfo", yet its record is skipped
// and leaves no gap in the list.
TEST(InkVolumeInfo, ListTakesOnlyRecordsOfItsName) {
  const auto list = ReadList<InkVolumeInfoIO>(
      El("aInkVolumeInfoList", Volume(1, {"1.00"}) + El("InkVolume", El("nInkVolumeIndex", "8")) + Volume(2, {"2.00"})));
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0].nInkVolumeIndex, 1);
  EXPECT_EQ(list[1].nInkVolumeIndex, 2);
  EXPECT_EQ(WriteList<InkVolumeInfoIO>(list), El("aInkVolumeInfoList", Volume(1, {"1.00"}) + Volume(2, {"2.00"})));
  EXPECT_EQ(WriteList<InkVolumeInfoIO>({}), "<aInkVolumeInfoList/>");
}

}  // namespace
