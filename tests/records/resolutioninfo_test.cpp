// ResolutionInfo and PatternInfo: four children each, all by position.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "deviceseries/ResolutionInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::PatternInfo;
using deviceseries::PatternInfoIO;
using deviceseries::ResolutionInfo;
using deviceseries::ResolutionInfoIO;
using namespace recordtest;

// Takes both resolutions as text, so a test decides how many decimals the input carries. Anything
// in tail comes after the fourth child, past the last position that is read.
std::string Resolution(std::string_view scan, std::string_view feed, const std::string& tail = {}) {
  return El("ResolutionInfo", El("nResolutionIndex", "4") + Localized("strResolutionName", "360 x 720 dpi") +
                                  El("flScanResolution", scan) + El("flFeedResolution", feed) + tail);
}

// Same layout for a pattern: four fixed children in writer order, then tail as surplus content.
std::string Pattern(const std::string& tail = {}) {
  return El("PatternInfo", El("nFMPatternIndex", "1") + El("nScanPixelSize", "256") + El("nFeedPixelSize", "128") +
                               El("strPatternFile", "fm256.pat") + tail);
}

TEST(ResolutionInfo, ResolutionsAreWrittenWithThreeDecimals) {
  // Covers rounding as well as padding: 1234.5678 goes up to 1234.568, while whole numbers, zero
  // and negatives are filled out to three decimals.
  const std::pair<float, const char*> cases[] = {
      {360.0f, "360.000"}, {1440.0f, "1440.000"}, {1234.5678f, "1234.568"}, {0.0f, "0.000"}, {-2.5f, "-2.500"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    ResolutionInfo record;
    // Both fields get the same value, so one expected text checks the formatting of each.
    record.flScanResolution = value;
    record.flFeedResolution = value;
    const std::string written = Write<ResolutionInfoIO>(record);
    EXPECT_EQ(TextAt(written, "flScanResolution"), text);
    EXPECT_EQ(TextAt(written, "flFeedResolution"), text);
  }
}

TEST(ResolutionInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  // The input must already have three decimals for an exact match; "360" would come back as
  // "360.000".
  const std::string xml = Resolution("360.000", "720.000");
  EXPECT_EQ(Rewrite<ResolutionInfoIO>(xml), xml);
  const ResolutionInfo record = Read<ResolutionInfoIO>(xml);
  EXPECT_EQ(record.nResolutionIndex, 4);
  EXPECT_EQ(record.strResolutionName[1], "360 x 720 dpi");
  EXPECT_EQ(record.flScanResolution, 360.0f);
  EXPECT_EQ(record.flFeedResolution, 720.0f);
}

// A reader that matched names would give 360 and 720 here, the reverse of what is expected, so the
// child order is part of the format.
TEST(ResolutionInfo, ChildrenAreReadByPositionOnly) {
  // Swapped third and fourth children: the feed resolution lands in flScanResolution.
  const std::string swapped = El("ResolutionInfo", El("nResolutionIndex", "4") + Localized("strResolutionName", "x") +
                                                       El("flFeedResolution", "720") + El("flScanResolution", "360"));
  const ResolutionInfo record = Read<ResolutionInfoIO>(swapped);
  EXPECT_EQ(record.flScanResolution, 720.0f);
  EXPECT_EQ(record.flFeedResolution, 360.0f);
}

// The surplus child carries the name of a real field, which shows that it neither overwrites the
// earlier value nor survives the rewrite.
TEST(ResolutionInfoAndPatternInfo, FifthChildIsDropped) {
  const std::string resolution = Resolution("360.000", "720.000");
  EXPECT_EQ(Rewrite<ResolutionInfoIO>(Resolution("360.000", "720.000", El("flScanResolution", "1")) ), resolution);
  EXPECT_EQ(Rewrite<PatternInfoIO>(Pattern(El("nFMPatternIndex", "5"))), Pattern());
}

TEST(PatternInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  EXPECT_EQ(Rewrite<PatternInfoIO>(Pattern()), Pattern());
  const PatternInfo record = Read<PatternInfoIO>(Pattern());
  EXPECT_EQ(record.nFMPatternIndex, 1);
  EXPECT_EQ(record.nScanPixelSize, 256);
  EXPECT_EQ(record.nFeedPixelSize, 128);
  EXPECT_EQ(record.strPatternFile, "fm256.pat");
  // A default record still writes its four children, with zeros and an empty strPatternFile.
  // Leaving one out would produce a record that the positional reader rejects.
  EXPECT_EQ(Write<PatternInfoIO>(PatternInfo{}),
            "<PatternInfo><nFMPatternIndex>0</nFMPatternIndex><nScanPixelSize>0</nScanPixelSize>"
            "<nFeedPixelSize>0</nFeedPixelSize><strPatternFile/></PatternInfo>");
}

// Only the number of children matters, not their names. The empty second child counts as present,
// so the error names the fourth field, flFeedResolution, and not the localized name.
TEST(ResolutionInfoAndPatternInfo, FewerThanFourChildrenFail) {
  ExpectMissing<PatternInfoIO>("<PatternInfo><a>1</a><b>2</b><c>3</c></PatternInfo>", "strPatternFile");
  ExpectMissing<ResolutionInfoIO>("<ResolutionInfo><a>1</a><b/><c>3</c></ResolutionInfo>", "flFeedResolution");
  ExpectMissing<ResolutionInfoIO>("<ResolutionInfo/>", "nResolutionIndex");
}

}  // namespace
