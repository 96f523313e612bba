// ModelInfo: 21 children by position, the rest by name, read defaults, the nHeaterFeature
// conversion and the conditionally written firmware versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/ModelInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::ModelInfo;
using deviceseries::ModelInfoIO;
using namespace recordtest;

std::string ModelXml(const Children& children) { return Compose("ModelInfo", children); }

// The number of children of ModelInfoChildren() up to and including `name`.
size_t Through(std::string_view name) {
  // Returns a count, not an index, so the result can be handed to ModelXml to cut the record just
  // after the named child. Callers that want the child itself subtract one.
  const Children children = ModelInfoChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].first == name) return i + 1;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has to
  // be returned.
  ADD_FAILURE() << "no child " << name;
  return 0;
}

// The first `count` children of ModelInfoChildren(), then `extra`.
std::string ModelXml(size_t count, const Children& extra = {}) {
  // Works on a copy of the full list, so cutting it leaves later calls unaffected. A count of 21
  // keeps exactly the positional part, and extra then becomes the whole named part.
  Children children = ModelInfoChildren();
  children.resize(count);
  children.insert(children.end(), extra.begin(), extra.end());
  return ModelXml(children);
}

TEST(ModelInfo, ConstructorDefaults) {
  const ModelInfo record;
  struct Expected {
    const char* name;
    int32_t value;
    int32_t expected;
  };
  // The table keeps the field name beside each value, so that a failure in the shared loop below
  // tells which default is wrong.
  const Expected integers[] = {
      {"nMinimumScanSpeed", record.nMinimumScanSpeed, 250},
      {"nMaximumScanSpeed", record.nMaximumScanSpeed, 1000},
      {"nMinimumFeedSpeed", record.nMinimumFeedSpeed, 1},
      {"nMaximumFeedSpeed", record.nMaximumFeedSpeed, 50},
      {"nMinimumPageInterval_mm", record.nMinimumPageInterval_mm, 0},
      {"nMaximumPageInterval_mm", record.nMaximumPageInterval_mm, 200},
      {"nMinimumPreHeaterTemperature", record.nMinimumPreHeaterTemperature, 35},
      {"nMaximumPreHeaterTemperature", record.nMaximumPreHeaterTemperature, 50},
      {"nMinimumHeaterTemperature", record.nMinimumHeaterTemperature, 35},
      {"nMaximumHeaterTemperature", record.nMaximumHeaterTemperature, 50},
      {"nMinimumDrierTemperature", record.nMinimumDrierTemperature, 35},
      {"nMaximumDrierTemperature", record.nMaximumDrierTemperature, 50},
      {"nMinimumCutForce", record.nMinimumCutForce, 30},
      {"nMaximumCutForce", record.nMaximumCutForce, 300},
      {"nMinimumHalfCutForce", record.nMinimumHalfCutForce, 1},
      {"nMaximumHalfCutForce", record.nMaximumHalfCutForce, 80},
      {"nGetMethodType", record.nGetMethodType, 1},
      {"nScanSpeedType", record.nScanSpeedType, 0},
      {"nUVLampCount", record.nUVLampCount, 0},
  };
  for (const Expected& e : integers) EXPECT_EQ(e.value, e.expected) << e.name;
  // Comparing reals for exact equality works here because -2, 2 and 1.5 have exact binary forms.
  EXPECT_EQ(record.dMinimumFeedCalibration_mm, -2.0);
  EXPECT_EQ(record.dMaximumFeedCalibration_mm, 2.0);
  EXPECT_EQ(record.flMaximumCutOffset, 1.5f);
  EXPECT_EQ(record.nRuntimeInteger2, 3);
  EXPECT_FALSE(record.bCutFeature || record.bHalfCutFeature || record.bHBridgeFeature || record.bOverlapCutPerCutPath);
}

TEST(ModelInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = ModelXml(ModelInfoChildren());
  // Needs the fixture to list its children in the writer's order and with the writer's number
  // format, because the texts are compared byte for byte.
  EXPECT_EQ(Rewrite<ModelInfoIO>(xml), xml);

  const ModelInfo record = Read<ModelInfoIO>(xml);
  EXPECT_EQ(record.strLongModelName, "Duravix UV-1600 & Co");
  EXPECT_EQ(record.dMaxWidth, 1625.0);
  // Slot 3 and slot 23 cover both kinds of entry, one that holds an index and one that holds -1.
  EXPECT_EQ(record.nHeadPositionIndex[3], 3);
  EXPECT_EQ(record.nHeadPositionIndex[23], -1);
  EXPECT_EQ(record.nDefaultInkIndex[0], 10);
  EXPECT_EQ(record.dHWBottomMargin_mm, 12.345);
  EXPECT_EQ(record.nMaxCutSpeed, 40);
  EXPECT_EQ(record.nMaximumReturnScanSpeed, 1500);
  EXPECT_EQ(record.flNozzleResolution, 150.0f);
  EXPECT_TRUE(record.bHalfCutFeature);
  EXPECT_EQ(record.nMinimumHalfCutForce, 5);
  EXPECT_EQ(record.nMaximumHalfCutForce, 70);
}

// Delivered documents end after bHalfCutFeature; the half-cut force range keeps its defaults and
// is written out, the other 56 elements come back as they were.
TEST(ModelInfo, DeliveredRecordGainsHalfCutForceRange) {
  // Cuts the record after the 56th child, so that the last two of the 58 are absent.
  const ModelInfo record = Read<ModelInfoIO>(ModelXml(Through("bHalfCutFeature")));
  EXPECT_EQ(record.nMinimumHalfCutForce, 1);
  EXPECT_EQ(record.nMaximumHalfCutForce, 80);

  // Starting from the full fixture, only the two forces change, from 5 and 70 to the defaults 1
  // and 80. Any other difference in the written text is therefore a failure.
  Children expected = ModelInfoChildren();
  Child(expected, "nMinimumHalfCutForce") = "1";
  Child(expected, "nMaximumHalfCutForce") = "80";
  const std::string written = Write<ModelInfoIO>(record);
  // Names are compared before the whole text, so a missing or misplaced element is reported as a
  // short list and not only as two long strings that differ.
  EXPECT_EQ(ChildNames(written), NamesOf(expected));
  EXPECT_EQ(written, ModelXml(expected));
}

// With only the positional part, the named fields hold the constructor defaults, except the ones
// the reader sets before the named part.
TEST(ModelInfo, ReadDefaultsBeforeNamedPart) {
  ModelInfo fresh;
  // These four members get values that no default would give. If the reader left one alone, the
  // old 1, 9 or "stale" would still be there after the read.
  fresh.nMaxCutSpeed = 1;
  fresh.nRuntimeState = 9;
  fresh.strRequiredFirmwareVersion = "stale";
  fresh.strRecommendedFirmwareVersion = "stale";
  const auto document = Parse(ModelXml(21));
  ModelInfoIO::Read(document->document_element(), fresh);
  EXPECT_EQ(fresh.nMaxCutSpeed, 60);
  EXPECT_EQ(fresh.nRuntimeState, 0);
  EXPECT_EQ(fresh.strRequiredFirmwareVersion, "");
  EXPECT_EQ(fresh.strRecommendedFirmwareVersion, "");
  EXPECT_EQ(fresh.nMinimumReturnScanSpeed, 1000);
  EXPECT_EQ(fresh.nMaximumReturnScanSpeed, 1000);
  EXPECT_EQ(fresh.nMinimumScanSpeed, 250);
  EXPECT_EQ(fresh.nMaximumPageInterval_mm, 200);
  EXPECT_EQ(fresh.flMaximumCutOffset, 1.5f);
  EXPECT_EQ(fresh.strExtension, "");
  EXPECT_EQ(fresh.nRuntimeInteger2, 3);
  // Elements 57 and 58 are written even though the document lacked them.
  const std::string written = Write<ModelInfoIO>(fresh);
  EXPECT_EQ(TextAt(written, "nMaxCutSpeed"), "60");
  EXPECT_EQ(TextAt(written, "flMaximumCutOffset"), "1.500");
  EXPECT_EQ(TextAt(written, "dMinimumFeedCalibration_mm"), "-2.000");
  EXPECT_EQ(ChildNames(written).size(), 56u);  // 58 less the two empty firmware versions
}

TEST(ModelInfo, FirmwareVersionsWrittenOnlyWhenNotEmpty) {
  struct Case {
    const char* required;
    const char* recommended;
  };
  // All four combinations, so that each version is seen to be dropped or kept independently of the
  // other. "0.00" counts as present: the condition is on the text being empty, not on the number
  // it spells.
  const Case cases[] = {{"0.00", "1.20"}, {"", "1.20"}, {"0.00", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("required '") + c.required + "' recommended '" + c.recommended + "'");
    Children children = ModelInfoChildren();
    Child(children, "strRequiredFirmwareVersion") = c.required;
    Child(children, "strRecommendedFirmwareVersion") = c.recommended;
    const ModelInfo record = Read<ModelInfoIO>(ModelXml(children));
    EXPECT_EQ(record.strRequiredFirmwareVersion, c.required);
    EXPECT_EQ(record.strRecommendedFirmwareVersion, c.recommended);
    const std::string written = Write<ModelInfoIO>(record);
    // The first character is the terminating zero when the text is empty, so *c.required tells
    // empty from not empty. "<absent>" stands for no element at all, which an element without
    // content would not match.
    EXPECT_EQ(TextAt(written, "strRequiredFirmwareVersion"), *c.required ? c.required : "<absent>");
    EXPECT_EQ(TextAt(written, "strRecommendedFirmwareVersion"), *c.recommended ? c.recommended : "<absent>");
    // Leaving an empty version out loses nothing, because the reader sets both versions to empty
    // text before the named part. The second write therefore equals the first.
    const ModelInfo again = Read<ModelInfoIO>(written);
    EXPECT_EQ(again.strRequiredFirmwareVersion, c.required);
    EXPECT_EQ(again.strRecommendedFirmwareVersion, c.recommended);
    EXPECT_EQ(Write<ModelInfoIO>(again), written);
  }
}

TEST(ModelInfo, EmptyTextsAreWrittenAsEmptyElements) {
  const std::string written = Rewrite<ModelInfoIO>(ModelXml(21));
  // Unlike the two firmware versions, these texts keep their element when empty. The search is for
  // the self-closing form, so an open and close pair would not pass.
  EXPECT_NE(written.find("<strStaticExtraStatus/>"), std::string::npos);
  EXPECT_NE(written.find("<strBMPFileName/>"), std::string::npos);
  EXPECT_NE(written.find("<strExtension/>"), std::string::npos);
  EXPECT_EQ(Read<ModelInfoIO>(ModelXml(21)).strStaticExtraStatus, "");
}

TEST(ModelInfo, PositionalChildrenAreReadWhateverTheirNames) {
  Children children = ModelInfoChildren();
  children.resize(21);
  for (auto& child : children) child.first = "x";
  // Index array slots are positional too.
  children[Through("nHeadPositionIndex") - 1].second = "<a>7</a><b>8</b>" + Numbers(22, 0, "c");
  // The two hand-made slots hold 7 and 8 and the 22 that follow hold 0 to 21, which makes the 24
  // needed. The value at index 23 is thus 21, and slot names play no part.
  const ModelInfo record = Read<ModelInfoIO>(ModelXml(children));
  EXPECT_EQ(record.strLongModelName, "Duravix UV-1600 & Co");
  EXPECT_EQ(record.nHeadNum, 4);
  EXPECT_EQ(record.nHeadPositionIndex[0], 7);
  EXPECT_EQ(record.nHeadPositionIndex[1], 8);
  EXPECT_EQ(record.nHeadPositionIndex[23], 21);
  EXPECT_TRUE(record.bCutFeature);
  EXPECT_EQ(record.dHWBottomMargin_mm, 12.345);
}

TEST(ModelInfo, NamedChildrenInAnyOrderUnknownSkippedLastWins) {
  const Children forward = ModelInfoChildren();
  Children reversed = forward;
  // The reversal starts at index 21, since moving any of the first 21 would put values into the
  // wrong fields.
  std::reverse(reversed.begin() + 21, reversed.end());
  // An unknown name, a positional field's name and a duplicate in the named part.
  reversed.insert(reversed.begin() + 25, {"nUnknownField", "5"});
  reversed.insert(reversed.begin() + 26, {"strLongModelName", "not read"});
  // The duplicate with value 1 has to stand before the genuine nMinimumScanSpeed, which the
  // reversal moved towards the end. Otherwise the 1 would win and the written text would differ
  // from the expected one.
  reversed.insert(reversed.begin() + 22, {"nMinimumScanSpeed", "1"});
  const std::string expected = Write<ModelInfoIO>(Read<ModelInfoIO>(ModelXml(forward)));
  EXPECT_EQ(Rewrite<ModelInfoIO>(ModelXml(reversed)), expected);

  // The later of two elements wins.
  const ModelInfo twice = Read<ModelInfoIO>(ModelXml(21, {{"nMaximumScanSpeed", "700"}, {"nMinimumScanSpeed", "100"},
                                                          {"nMaximumScanSpeed", "800"}}));
  EXPECT_EQ(twice.nMinimumScanSpeed, 100);
  // 800 replaces 700 although another element stands between the two, so the elements need not be
  // neighbours for the later to win.
  EXPECT_EQ(twice.nMaximumScanSpeed, 800);
}

TEST(ModelInfo, MissingPositionalChildNamesTheField) {
  // The error names the first field that finds no child. Twenty children leave the 21st,
  // dHWBottomMargin_mm, unfilled; four leave the fifth, nHeadNum; an empty record fails at the
  // very first.
  ExpectMissing<ModelInfoIO>(ModelXml(20), "dHWBottomMargin_mm");
  ExpectMissing<ModelInfoIO>(ModelXml(4), "nHeadNum");
  ExpectMissing<ModelInfoIO>("<ModelInfo/>", "strLongModelName");
}

// A missing positional child shifts the later ones: the first named element is taken in its place.
TEST(ModelInfo, MissingPositionalChildShiftsNamedOnes) {
  const ModelInfo record = Read<ModelInfoIO>(ModelXml(20, {{"strBMPFileName", "7.5"}, {"nMaxCutSpeed", "45"}}));
  EXPECT_EQ(record.dHWBottomMargin_mm, 7.5);
  // The element was used up as the 21st positional child and is not looked at again by name, so
  // strBMPFileName stays empty. The named part starts with nMaxCutSpeed.
  EXPECT_EQ(record.strBMPFileName, "");
  EXPECT_EQ(record.nMaxCutSpeed, 45);
}

TEST(ModelInfo, IndexArrays) {
  // 25 values: the 25th is ignored and the next write has 24.
  Children children = ModelInfoChildren();
  // The values run from 100 to 124. Slot 23 takes 123, and 124 has no slot to go to.
  Child(children, "nHeadPositionIndex") = Numbers(25, 100);
  const ModelInfo record = Read<ModelInfoIO>(ModelXml(children));
  EXPECT_EQ(record.nHeadPositionIndex[0], 100);
  EXPECT_EQ(record.nHeadPositionIndex[23], 123);
  const std::string written = Write<ModelInfoIO>(record);
  const std::vector<std::string> slots = ChildNames(written, "nHeadPositionIndex");
  // An assertion that stops the test, because front() and back() below must not be called on an
  // empty vector.
  ASSERT_EQ(slots.size(), 24u);
  EXPECT_EQ(slots.front(), "value0");
  EXPECT_EQ(slots.back(), "value23");
  EXPECT_EQ(TextAt(written, "nHeadPositionIndex/value23"), "123");

  // 23 values fail, naming the slot, in either array.
  Child(children, "nHeadPositionIndex") = Numbers(23);
  ExpectMissing<ModelInfoIO>(ModelXml(children), "value23");
  // Starts again from the full fixture. The head array in the old list still has only 23 values
  // and comes before the ink array in the reading order, so it would fail first and hide the case
  // meant here.
  children = ModelInfoChildren();
  Child(children, "nDefaultInkIndex") = "";
  ExpectMissing<ModelInfoIO>(ModelXml(children), "value0");
}

TEST(ModelInfo, HeaterFeatureIsReadAsARealAndTruncated) {
  // The text is read as a real from its leading numeric part, then cut towards zero and held
  // within the int32 range. So 2.9 gives 2, -0.9 gives 0, 3abc gives 3, and 1e3 gives 1000, where
  // an integer reader would stop at 1. Infinities end at the matching limit, and nan or text
  // without a number gives 0.
  const std::pair<const char*, int32_t> cases[] = {
      {"1.9", 1},
      {"2.9", 2},
      {"-1.5", -1},
      {"-0.9", 0},
      {"7", 7},
      {"3abc", 3},
      {"abc", 0},
      {"", 0},
      {"1e3", 1000},
      {"2147483647.9", std::numeric_limits<int32_t>::max()},
      {"1e10", std::numeric_limits<int32_t>::max()},
      {"-1e10", std::numeric_limits<int32_t>::min()},
      {"-2147483648.5", std::numeric_limits<int32_t>::min()},
      {"inf", std::numeric_limits<int32_t>::max()},
      {"-inf", std::numeric_limits<int32_t>::min()},
      {"nan", 0},
      {"1e999", std::numeric_limits<int32_t>::max()},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Children children = ModelInfoChildren();
    // Index 8 is the ninth positional child, nHeaterFeature. It has to follow if the fixture's
    // order changes.
    children[8].second = text;
    const ModelInfo record = Read<ModelInfoIO>(ModelXml(children));
    EXPECT_EQ(record.nHeaterFeature, expected);
    // The field is written as an integer, so the fraction is gone after one rewrite: 1.9 comes
    // back as 1.
    EXPECT_EQ(TextAt(Write<ModelInfoIO>(record), "nHeaterFeature"), std::to_string(expected));
  }
}

TEST(ModelInfo, RealsAndIntegersAtTheirLimits) {
  ModelInfo record;
  record.dMaxWidth = 305;
  record.flMaximumCutOffset = 1.5f;
  // Half of the last written decimal. The nearest double lies slightly above 0.0005, so three
  // decimals give 0.001.
  record.dCropSize_mm = 0.0005;
  // Rounds to zero at three decimals but keeps its sign, which gives -0.000 in the text.
  record.dHWTopMargin_mm = -0.0001;
  std::string written = Write<ModelInfoIO>(record);
  EXPECT_EQ(TextAt(written, "dMaxWidth"), "305.000");
  EXPECT_EQ(TextAt(written, "flMaximumCutOffset"), "1.500");
  EXPECT_EQ(TextAt(written, "dCropSize_mm"), "0.001");
  EXPECT_EQ(TextAt(written, "dHWTopMargin_mm"), "-0.000");

  // Texts beyond the ranges saturate; nothing is undefined.
  const ModelInfo read = Read<ModelInfoIO>(ModelXml(21, {{"nMaxCutSpeed", "99999999999"},
                                                         {"nMinimumCutForce", "-99999999999"},
                                                         {"flNozzleResolution", "1e300"},
                                                         {"flMaximumCutOffset", "-1e300"},
                                                         {"dMaxLength", "1e400"}}));
  EXPECT_EQ(read.nMaxCutSpeed, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(read.nMinimumCutForce, std::numeric_limits<int32_t>::min());
  // A float field stops at the largest finite float, whereas the double field dMaxLength becomes
  // infinite, since 1e400 is beyond the range of double itself.
  EXPECT_EQ(read.flNozzleResolution, FLT_MAX);
  EXPECT_EQ(read.flMaximumCutOffset, -FLT_MAX);
  EXPECT_EQ(read.dMaxLength, std::numeric_limits<double>::infinity());
  written = Write<ModelInfoIO>(read);
  EXPECT_EQ(TextAt(written, "nMaxCutSpeed"), "2147483647");
  EXPECT_EQ(Read<ModelInfoIO>(written).flNozzleResolution, FLT_MAX);
  // Saturated and infinite values must also be stable: reading the written text and writing it
  // again changes nothing.
  EXPECT_EQ(Write<ModelInfoIO>(Read<ModelInfoIO>(written)), written);
}

TEST(ModelInfo, ExtensionComesBackByteForByte) {
  std::string extension;
  // Steps through the 22 characters seven at a time. As 7 and 22 share no factor, each character
  // is used, beginning 0, 7, E, f, 6. Upper and lower case hex letters are mixed, so folding the
  // case or decoding and encoding again would change the text.
  for (int i = 0; i < 260; ++i) extension += "0123456789ABCDEFabcdef"[(i * 7) % 22];
  const std::string xml = ModelXml(21, {{"strExtension", extension}});
  const ModelInfo record = Read<ModelInfoIO>(xml);
  EXPECT_EQ(record.strExtension, extension);
  EXPECT_EQ(TextAt(Write<ModelInfoIO>(record), "strExtension"), extension);
}

TEST(ModelInfo, CopiesCarryRunTimeMembers) {
  ModelInfo record = Read<ModelInfoIO>(ModelXml(ModelInfoChildren()));
  record.strRuntimeText = "run";
  record.aRuntimeList1.Append({"a", "b", 1, 2});
  ModelInfo copy;
  copy = record;
  // Changed after the assignment, so the check below shows that the copy has list entries of its
  // own and does not share them with the source.
  record.aRuntimeList1[0].strFirst = "changed";
  EXPECT_EQ(copy.strRuntimeText, "run");
  ASSERT_EQ(copy.aRuntimeList1.GetSize(), 1);
  EXPECT_EQ(copy.aRuntimeList1[0].strFirst, "a");
  // The run-time text and list are set in the copy, but the written text still equals the fixture,
  // so these members are not part of the record.
  EXPECT_EQ(Write<ModelInfoIO>(copy), ModelXml(ModelInfoChildren()));
}

}  // namespace
