// VControlPoint: sixteen optional children matched by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/VControlPoint.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::VControlPoint;
using deviceseries::VControlPointIO;
using namespace recordtest;

// The table order carries meaning: slot 0 is the one integer child and slots 1 to 15 are the
// reals. It is also the order in which the tests expect the record to be written, since whole
// output strings are compared.
const char* const kNames[] = {"nVControlIndex", "dSmallStart",  "dSmallPeak",   "dSmallMax",   "dSmallEnd",
                              "dSmallEndMax",   "dMediumStart", "dMediumPeak",  "dMediumMax",  "dMediumEnd",
                              "dMediumEndMax",  "dLargeStart",  "dLargePeak",   "dLargeMax",   "dLargeEnd",
                              "dLargeEndMax"};

// Every child, value i + 0.25 for the reals.
std::vector<std::pair<std::string, std::string>> Children() {
  std::vector<std::pair<std::string, std::string>> children{{kNames[0], "5"}};
  // The texts already have three decimals, so Children() doubles as the expected output. A quarter
  // is exact in binary, which lets the tests compare doubles with EXPECT_EQ: slot 10,
  // dMediumEndMax, is exactly 10.25.
  for (int i = 1; i < 16; ++i) children.push_back({kNames[i], std::to_string(i) + ".250"});
  return children;
}

// Keeps the order and any repeats of the given pairs, so a test can build shuffled or duplicated
// children.
std::string PointXml(const std::vector<std::pair<std::string, std::string>>& children) {
  std::string body;
  for (const auto& [name, text] : children) body += El(name, text);
  return El("VControlPoint", body);
}

TEST(VControlPoint, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = PointXml(Children());
  EXPECT_EQ(Rewrite<VControlPointIO>(xml), xml);
  const VControlPoint point = Read<VControlPointIO>(xml);
  EXPECT_EQ(point.nVControlIndex, 5);
  EXPECT_EQ(point.dSmallStart, 1.25);
  EXPECT_EQ(point.dMediumEndMax, 10.25);
  EXPECT_EQ(point.dLargeEndMax, 15.25);
}

TEST(VControlPoint, EmptyElementWritesEveryChild) {
  const VControlPoint point = Read<VControlPointIO>("<VControlPoint/>");
  std::vector<std::pair<std::string, std::string>> zeros{{kNames[0], "0"}};
  // Absent children still come out, the index as a plain 0 and the reals with their three
  // decimals.
  for (int i = 1; i < 16; ++i) zeros.push_back({kNames[i], "0.000"});
  EXPECT_EQ(Write<VControlPointIO>(point), PointXml(zeros));
}

TEST(VControlPoint, ChildrenByNameInAnyOrder) {
  auto children = Children();
  std::reverse(children.begin(), children.end());
  // An unknown name in the middle must be skipped without disturbing its neighbours, and it is not
  // written back.
  children.insert(children.begin() + 4, {"dHugeStart", "9"});
  // The reversed list still holds dSmallPeak as 2.250 further on, so 99 must not survive.
  children.insert(children.begin(), {"dSmallPeak", "99"});  // the later one wins
  children.push_back({"nVControlIndex", "5"});
  EXPECT_EQ(Rewrite<VControlPointIO>(PointXml(children)), PointXml(Children()));
}

TEST(VControlPoint, ValuesAreWrittenWithThreeDecimals) {
  // The sign of a negative that rounds to zero is kept, exponents are accepted, and text that is
  // no number reads as zero instead of failing.
  const std::pair<const char*, const char*> cases[] = {
      {"0.5074", "0.507"}, {"0.507", "0.507"}, {"1", "1.000"}, {"-0.0001", "-0.000"}, {"0.0005", "0.001"},
      {"abc", "0.000"},    {"2.5e2", "250.000"}};
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    const VControlPoint point = Read<VControlPointIO>(PointXml({{"dMediumPeak", text}}));
    EXPECT_EQ(TextAt(Write<VControlPointIO>(point), "dMediumPeak"), written);
  }
}

}  // namespace
