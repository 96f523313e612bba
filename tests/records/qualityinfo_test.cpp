// QualityInfo: three children by position, then bVisibleQuality by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deviceseries/QualityInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::QualityInfo;
using deviceseries::QualityInfoIO;
using namespace recordtest;

// Builds a record with fixed level 2 and name "High". Both parameters are raw XML: list fills the
// third child, and tail follows it, which is where children are matched by name instead of
// position.
std::string Quality(const std::string& list, const std::string& tail = {}) {
  return El("QualityInfo", El("nQualityLevel", "2") + Localized("strQualityName", "High") +
                               El("anPermissionIndexList", list) + tail);
}

// Copies the list into a vector so a test can compare it with a braced list in one EXPECT_EQ.
std::vector<int32_t> Entries(const QualityInfo& quality) {
  return std::vector<int32_t>(quality.anPermissionIndexList.begin(), quality.anPermissionIndexList.end());
}

TEST(QualityInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = QualityInfoXml(3, {10, 11, 12, 13});
  EXPECT_EQ(Rewrite<QualityInfoIO>(xml), xml);
  const QualityInfo quality = Read<QualityInfoIO>(xml);
  EXPECT_EQ(quality.nQualityLevel, 3);
  // Slot 7 is not the English one, which is slot 0, so this also proves that a later language is
  // read.
  EXPECT_EQ(quality.strQualityName[7], "Standard");
  EXPECT_EQ(Entries(quality), (std::vector<int32_t>{10, 11, 12, 13}));
  EXPECT_TRUE(quality.bVisibleQuality);
}

TEST(QualityInfo, Cases) {
  struct Case {
    const char* what;
    std::string xml;
    std::vector<int32_t> entries;
    bool visible;
  };
  // Numbers(2, 5, ...) yields the entries 5 and 6. The text "True" reads as false, so the match is
  // case-sensitive, while a missing element leaves the flag true.
  const Case cases[] = {
      {"no bVisibleQuality", Quality(Numbers(2, 5, "anPermissionIndex")), {5, 6}, true},
      {"empty list", Quality(""), {}, true},
      {"entries of any name", Quality(El("x", "1") + El("anPermissionIndex", "2") + El("value", "3")), {1, 2, 3}, true},
      {"hidden", Quality("", El("bVisibleQuality", "false")), {}, false},
      {"other names skipped, last wins",
       Quality("", El("bVisibleQuality", "false") + El("bVisible", "true") + El("bVisibleQuality", "true")), {}, true},
      {"positional names not matched", Quality("", El("nQualityLevel", "9") + El("bVisibleQuality", "True")), {}, false},
      {"first three by position whatever their names",
       El("Q", El("a", "2") + Localized("b", "High") + El("c", El("v", "4")) + El("bVisibleQuality", "false")), {4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QualityInfo quality = Read<QualityInfoIO>(c.xml);
    EXPECT_EQ(quality.nQualityLevel, 2);
    EXPECT_EQ(quality.strQualityName[0], "High");
    EXPECT_EQ(Entries(quality), c.entries);
    EXPECT_EQ(quality.bVisibleQuality, c.visible);
    // The output is normalized: entries read under names such as "x" go back as anPermissionIndex,
    // and bVisibleQuality is written even where the input had none.
    std::string list;
    for (const int32_t entry : c.entries) list += El("anPermissionIndex", std::to_string(entry));
    EXPECT_EQ(Write<QualityInfoIO>(quality), Quality(list, El("bVisibleQuality", c.visible ? "true" : "false")));
  }
}

// The error names the first absent position: with two children present that is the third, with
// none it is the first.
TEST(QualityInfo, FewerThanThreeChildrenFail) {
  ExpectMissing<QualityInfoIO>(El("QualityInfo", El("nQualityLevel", "1") + Localized("strQualityName", "x")),
                               "anPermissionIndexList");
  ExpectMissing<QualityInfoIO>("<QualityInfo/>", "nQualityLevel");
}

}  // namespace
