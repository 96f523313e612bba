// MediaInfo and TimeStamp: sixteen children by position, an optional positional TimeStamp, the
// named flags and settings, and the quirks of nVacuumPower, bDrierEnable and the cut forces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/MediaInfo.h"
#include "record_test_support.h"

namespace {

using deviceseries::MediaInfo;
using deviceseries::MediaInfoIO;
using deviceseries::RecordArray;
using namespace recordtest;

// The first `count` children of a canonical medium, then `extra`.
std::string Media(size_t count, const Children& extra = {}) {
  // The canonical medium has sixteen positional children, then the TimeStamp at index 16, then the
  // named elements from index 17. A count of 16 therefore stops just before the TimeStamp, and the
  // first of `extra` takes its place. The count must not exceed the canonical number, or resize
  // would add children with empty names.
  Children children = MediaInfoChildren();
  children.resize(count);
  children.insert(children.end(), extra.begin(), extra.end());
  return MediaInfoXml(children);
}

// `children` with the value of `name` replaced.
Children With(Children children, const std::string& name, const std::string& value) {
  // The list is taken by value, so the caller's copy is untouched. Every child of that name is
  // changed; a name that is not there changes nothing and gives no error.
  for (auto& child : children) {
    if (child.first == name) child.second = value;
  }
  return children;
}

// `xml` with its document element's first `count` children renamed.
std::string RenameChildren(std::string_view xml, size_t count, const char* name) {
  const auto document = Parse(xml);
  size_t renamed = 0;
  for (pugi::xml_node child : document->document_element().children()) {
    // The comparison uses the value before the increment, so a count of 17 renames indexes 0 to 16
    // and leaves the next child alone. Only direct children are touched; nested elements keep
    // their names.
    if (renamed++ == count) break;
    child.set_name(name);
  }
  return Serialize(document->document_element());
}

TEST(MediaInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = MediaInfoXml(MediaInfoChildren());
  EXPECT_EQ(Rewrite<MediaInfoIO>(xml), xml);
  const MediaInfo media = Read<MediaInfoIO>(xml);
  EXPECT_EQ(media.strMediaName[12], "PVC Gloss");
  EXPECT_EQ(media.strBaseMediaName[0], "");
  ASSERT_EQ(media.aPermissionSetList.GetSize(), 2);
  EXPECT_EQ(media.aPermissionSetList[1].nPermissionIndex, 2);
  ASSERT_EQ(media.aQualityInfoList.GetSize(), 1);
  EXPECT_EQ(media.aQualityInfoList[0].anPermissionIndexList.GetSize(), 2);
  EXPECT_EQ(media.nVacuumPower, 3);
  ASSERT_EQ(media.aflFeedCalibration.GetSize(), 1);
  // 0.125 and 0.25 are exact in binary, so comparing them with == does not depend on rounding.
  EXPECT_EQ(media.aflFeedCalibration[0], 0.125f);
  EXPECT_EQ(media.flCutOffset, 0.25f);
  EXPECT_EQ(media.TimeStamp.year, 2016);
  EXPECT_EQ(media.TimeStamp.day, 10);
  EXPECT_EQ(media.nDeepCutForce, 170);
  EXPECT_EQ(media.bHideUnrecommendedMode, 1);
}

// Without a bDrierEnable element the flag follows nDryHeater: 45 gives true and 0 gives false. An
// explicit element overrides that in both directions, and the last one counts: "true" followed by
// "yes" ends as false, because "yes" does not read as true.
TEST(MediaInfo, EndingAfterSixteenChildrenGivesDefaults) {
  struct Case {
    const char* dryHeater;
    Children extra;
    bool drier;
  };
  std::string stamp;
  // The stamp needs all seven children, even as zeros. It also has to come before bDrierEnable in
  // the rows below, because the seventeenth child is taken as the TimeStamp whatever it is called.
  for (int i = 0; i < 7; ++i) stamp += El("v", "0");
  const Case cases[] = {
      {"45", {}, true},
      {"0", {}, false},
      {"0", {{"TimeStamp", stamp}, {"bDrierEnable", "true"}}, true},
      {"45", {{"TimeStamp", stamp}, {"bDrierEnable", "false"}}, false},
      {"0", {{"TimeStamp", stamp}, {"bDrierEnable", "true"}, {"bDrierEnable", "yes"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("nDryHeater ") + c.dryHeater + ", " + std::to_string(c.extra.size()) + " more");
    Children children = With(MediaInfoChildren(), "nDryHeater", c.dryHeater);
    children.resize(16);
    children.insert(children.end(), c.extra.begin(), c.extra.end());
    const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(children));
    EXPECT_EQ(media.bDrierEnable, c.drier);
    // None of the rows supplies the elements checked from here to the density flag, so these are
    // the defaults for absent ones. Several are not zero, so a medium cut off after sixteen
    // children differs from one with zeroed fields.
    EXPECT_TRUE(media.bVisibleMedia);
    EXPECT_TRUE(media.bCuttingMedia);
    EXPECT_FALSE(media.bUpdateNeeded);
    EXPECT_TRUE(media.bPreHeaterEnable);
    EXPECT_TRUE(media.bPrinterHeaterEnable);
    EXPECT_EQ(media.bHideUnrecommendedMode, 1);
    EXPECT_EQ(media.flNormalCutForceRange, 0.5f);
    EXPECT_EQ(media.flDeepCutForceRange, 50.0f);
    EXPECT_EQ(media.nDeepCutForce, 170);
    EXPECT_EQ(media.nHalfCutForce, 0);
    EXPECT_EQ(media.nOverPrintCount, 1);
    EXPECT_FALSE(media.bUseDensityCalibration);
    EXPECT_EQ(media.TimeStamp.year, 0);
    EXPECT_EQ(media.TimeStamp.ms, 0);
    // Written with every element, the TimeStamp as seven zeros.
    const std::string written = Write<MediaInfoIO>(media);
    // The written form has the same children as the canonical medium, including those the input
    // lacked.
    EXPECT_EQ(ChildNames(written), NamesOf(MediaInfoChildren()));
    EXPECT_EQ(Fragment(written, "TimeStamp"),
              "<TimeStamp><year>0</year><month>0</month><day>0</day><hour>0</hour><minute>0</minute><second>0</second>"
              "<ms>0</ms></TimeStamp>");
    EXPECT_EQ(TextAt(written, "bDrierEnable"), c.drier ? "true" : "false");
  }
}

TEST(MediaInfo, VacuumPowerMinusOneMeansZero) {
  // Only -1 is special; -2 passes through unchanged. "-1.9" is first cut to the integer -1 and
  // then becomes 0, which shows that the conversion comes before the test for -1.
  const std::pair<const char*, int> cases[] = {{"-1", 0}, {"-2", -2}, {"0", 0}, {"1", 1}, {"-1.9", 0}, {"x", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(With(MediaInfoChildren(), "nVacuumPower", text)));
    EXPECT_EQ(media.nVacuumPower, expected);
    EXPECT_EQ(TextAt(Write<MediaInfoIO>(media), "nVacuumPower"), std::to_string(expected));
  }
}

// The forces are kept as whole numbers although they are written with three decimals: "25.9" is
// cut to 25 and comes out as "25.000". Text that is not a number gives 0.
TEST(MediaInfo, CutForcesAreWrittenAsReals) {
  const std::pair<const char*, const char*> cases[] = {
      {"100.000", "100.000"}, {"25.000", "25.000"}, {"25.9", "25.000"}, {"-3", "-3.000"}, {"abc", "0.000"}};
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    Children children = With(MediaInfoChildren(), "nDeepCutForce", text);
    // Built on the result of the line before, so both forces carry the same text.
    children = With(children, "nHalfCutForce", text);
    const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(children));
    // Through a copy into a list, as the model holds media.
    RecordArray<MediaInfo> list;
    list.Append(media);
    RecordArray<MediaInfo> copy;
    copy.Copy(list);
    const std::string out = Write<MediaInfoIO>(copy[0]);
    EXPECT_EQ(TextAt(out, "nDeepCutForce"), written);
    EXPECT_EQ(TextAt(out, "nHalfCutForce"), written);
  }
  // A delivered medium has no nHalfCutForce: 0, written "0.000".
  Children delivered = MediaInfoChildren();
  const auto halfCut = std::find_if(delivered.begin(), delivered.end(), [](const auto& c) { return c.first == "nHalfCutForce"; });
  // Erasing the end iterator would be undefined, so the test stops here if the canonical medium no
  // longer has this element.
  ASSERT_NE(halfCut, delivered.end());
  delivered.erase(halfCut);
  const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(delivered));
  EXPECT_EQ(media.nHalfCutForce, 0);
  // The canonical text contains the element that was erased from the input, so equality shows that
  // the default is written in its place.
  EXPECT_EQ(Write<MediaInfoIO>(media), MediaInfoXml(MediaInfoChildren()));
}

// Year and ms keep 16 bits, the others 8: 70000 - 65536 = 4464, 300 - 256 = 44, and -1 becomes 255
// as a month but 65535 as ms. There is no calendar check, so a second of 61 stays 61. An eighth
// child is ignored.
TEST(MediaInfo, TimeStampKeepsTheLowBitsOfEachMember) {
  struct Case {
    std::vector<const char*> values;  // year, month, day, hour, minute, second, ms
    std::vector<const char*> written;
  };
  const Case cases[] = {
      {{"2016", "6", "10", "0", "0", "0", "0"}, {"2016", "6", "10", "0", "0", "0", "0"}},
      {{"2016", "300", "10", "23", "59", "59", "999"}, {"2016", "44", "10", "23", "59", "59", "999"}},
      {{"70000", "-1", "256", "257", "x", "61", "-1"}, {"4464", "255", "0", "1", "0", "61", "65535"}},
      {{"2016", "6", "10", "0", "0", "0", "0", "7"}, {"2016", "6", "10", "0", "0", "0", "0"}},
  };
  const char* const names[] = {"year", "month", "day", "hour", "minute", "second", "ms"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values[1]);
    // The TimeStamp children are positional: read whatever their names.
    std::string stamp;
    for (const char* value : c.values) stamp += El("t", value);
    // The outer element is called "Stamp" on purpose: as the seventeenth child it is accepted by
    // position, and the writer gives it the proper name.
    const MediaInfo media = Read<MediaInfoIO>(Media(16, {{"Stamp", stamp}}));
    std::string expected;
    for (size_t i = 0; i < 7; ++i) expected += El(names[i], c.written[i]);
    EXPECT_EQ(Fragment(Write<MediaInfoIO>(media), "TimeStamp"), El("TimeStamp", expected));
  }
}

TEST(MediaInfo, MissingChildren) {
  // Sixteen children are the minimum. Leaving out the TimeStamp and all that follows is allowed,
  // but with fifteen the last positional child, flCutOffset, is missing.
  ExpectMissing<MediaInfoIO>(Media(15), "flCutOffset");
  ExpectMissing<MediaInfoIO>("<MediaInfo/>", "strMediaName");
  // Six values fill year to second, so the seventh member is the one reported. A TimeStamp that is
  // present must be complete.
  ExpectMissing<MediaInfoIO>(Media(16, {{"TimeStamp", Numbers(6, 0, "v")}}), "ms");
  // Without a TimeStamp, the first named element is taken for it and the read fails: an element
  // holding only text has no child nodes (its text is its value), so the year is missing.
  ExpectMissing<MediaInfoIO>(Media(16, {{"bVisibleMedia", "false"}}), "year");
  ExpectMissing<MediaInfoIO>(Media(16, {{"bVisibleMedia", ""}}), "year");
  // A permission set its own reader rejects fails the medium.
  ExpectMissing<MediaInfoIO>(MediaInfoXml(With(MediaInfoChildren(), "aPermissionSetList",
                                               "<PermissionSet><a>1</a><b/><c>2</c></PermissionSet>")),
                             "nModeIndex");
}

// Only the exact text "true" reads as 1; capitals, a leading blank or the digit 1 all give 0.
TEST(MediaInfo, HideUnrecommendedModeIsAnIntegerBoolean) {
  const std::pair<const char*, int> cases[] = {{"false", 0}, {"true", 1}, {"TRUE", 0}, {"1", 0}, {" true", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(With(MediaInfoChildren(), "bHideUnrecommendedMode", text)));
    EXPECT_EQ(media.bHideUnrecommendedMode, expected);
    EXPECT_EQ(TextAt(Write<MediaInfoIO>(media), "bHideUnrecommendedMode"), expected ? "true" : "false");
  }
  // Only 1 is written as true.
  MediaInfo media;
  // The field is an integer and can hold 2, which the writer does not treat as true.
  media.bHideUnrecommendedMode = 2;
  EXPECT_EQ(TextAt(Write<MediaInfoIO>(media), "bHideUnrecommendedMode"), "false");
}

TEST(MediaInfo, NamedElementsInAnyOrder) {
  Children children = MediaInfoChildren();
  // Index 17 is the first named element. The sixteen positional children and the TimeStamp before
  // it must keep their places, so only the rest is reversed.
  std::reverse(children.begin() + 17, children.end());
  children.insert(children.begin() + 20, {"nUnknownSetting", "4"});
  children.insert(children.begin() + 18, {"nOverPrintCount", "9"});  // the later one wins
  children.push_back({"nDryHeater", "0"});                           // positional name: skipped
  children.push_back({"TimeStamp", Numbers(7, 1, "v")});             // likewise
  // The extra, repeated and misplaced elements must leave no trace: the output equals the
  // canonical text, with the original nDryHeater and TimeStamp values.
  EXPECT_EQ(Rewrite<MediaInfoIO>(MediaInfoXml(children)), MediaInfoXml(MediaInfoChildren()));
}

TEST(MediaInfo, PositionalChildrenAreReadWhateverTheirNames) {
  const std::string xml = MediaInfoXml(MediaInfoChildren());
  // Seventeen covers the sixteen positional children and the TimeStamp. Renaming one more would
  // hide a named element from the reader.
  EXPECT_EQ(Rewrite<MediaInfoIO>(RenameChildren(xml, 17, "m")), xml);
}

TEST(MediaInfo, Lists) {
  Children children = With(MediaInfoChildren(), "aPermissionSetList", "");
  children = With(children, "aQualityInfoList", "");
  // The entry called "a" is taken like those called "value", so this list does not filter by name.
  children = With(children, "aflFeedCalibration", El("a", "1.5") + El("value", "-0.0004") + El("value", "2"));
  const MediaInfo media = Read<MediaInfoIO>(MediaInfoXml(children));
  EXPECT_EQ(media.aPermissionSetList.GetSize(), 0);
  EXPECT_EQ(media.aQualityInfoList.GetSize(), 0);
  ASSERT_EQ(media.aflFeedCalibration.GetSize(), 3);
  EXPECT_EQ(media.aflFeedCalibration[0], 1.5f);
  // The small value is intact in memory and is lost only on writing: three decimals turn -0.0004
  // into "-0.000", which keeps the sign but no longer the amount.
  EXPECT_EQ(media.aflFeedCalibration[1], -0.0004f);
  const std::string written = Write<MediaInfoIO>(media);
  EXPECT_EQ(Fragment(written, "aPermissionSetList"), "<aPermissionSetList/>");
  EXPECT_EQ(Fragment(written, "aQualityInfoList"), "<aQualityInfoList/>");
  EXPECT_EQ(Fragment(written, "aflFeedCalibration"),
            "<aflFeedCalibration><value>1.500</value><value>-0.000</value><value>2.000</value></aflFeedCalibration>");
}

}  // namespace
