// ModeInfo: seven children by position, the rest by name, and the UV lamp powers of its two lamp
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/ModeInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::ModeInfo;
using deviceseries::ModeInfoIO;
using deviceseries::UVLampPower;
using namespace recordtest;

using Children = std::vector<std::pair<std::string, std::string>>;

// Builds the 24 slots value0 to value23. The first six hold their own index and the rest hold -1,
// so value5 is 5 and value6 is -1. The round-trip test checks just these two, on either side of
// the change.
std::string Slots() {
  std::string values;
  for (int i = 0; i < 24; ++i) values += El("value" + std::to_string(i), std::to_string(i < 6 ? i : -1));
  return values;
}

// The order here is what the reader depends on, since it takes these seven by position. strDotSize
// has to stay last, because the missing-child test removes it with pop_back.
Children Positional() {
  return {{"nModeIndex", "12"},     {"strModeName", "Quality 8 pass"}, {"nInkNum", "6"}, {"nInkIndexList", Slots()},
          {"nBitsPerPixel", "2"},   {"nDotType", "1"},                 {"strDotSize", "SML"}};
}

// Kept in the order the writer uses, because tests compare written text with it byte for byte.
// aUVLampPowerList must remain the last entry: FullMode fills in the lamp markup through
// named.back(). Values such as 3, 90.000 and 4 differ from the read defaults -1, 180 and 0, so an
// element that was not read would show up.
Children Named() {
  return {{"nInkVolumeIndex", "3"},          {"strNozzleMask", "mask8.bin"}, {"nPassesPerLine", "8"},
          {"strPJLOption", "@PJL SET Q=8"},  {"flFeedResolutionPerPass", "90.000"}, {"nNozzleMaskCount", "4"},
          {"nEmptyPathLength", "25"},        {"nAdditionalPrintingTime", "7"},  {"aUVLampPowerList", ""}};
}

std::string ModeXml(Children children, const Children& extra = {}) {
  children.insert(children.end(), extra.begin(), extra.end());
  return Compose("ModeInfo", children);
}

// lampList is raw markup placed inside aUVLampPowerList. When it is empty the element is empty
// too, which is also what the writer produces while the four lamp powers are 100, so the default
// result can be compared directly with written text.
std::string FullMode(const std::string& lampList = {}) {
  Children children = Positional();
  Children named = Named();
  named.back().second = lampList;
  children.insert(children.end(), named.begin(), named.end());
  return ModeXml(children);
}

TEST(ModeInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = FullMode();
  // Comparing the whole text also checks element order and number format, for example that 90 is
  // written as 90.000. The field checks below are still needed, since two values swapped on
  // reading and swapped back on writing would leave the text equal.
  EXPECT_EQ(Rewrite<ModeInfoIO>(xml), xml);
  const ModeInfo mode = Read<ModeInfoIO>(xml);
  EXPECT_EQ(mode.nModeIndex, 12);
  EXPECT_EQ(mode.strModeName, "Quality 8 pass");
  EXPECT_EQ(mode.nInkIndexList[5], 5);
  EXPECT_EQ(mode.nInkIndexList[6], -1);
  EXPECT_EQ(mode.strDotSize, "SML");
  EXPECT_EQ(mode.nInkVolumeIndex, 3);
  EXPECT_EQ(mode.strPJLOption, "@PJL SET Q=8");
  EXPECT_EQ(mode.flFeedResolutionPerPass, 90.0f);
  EXPECT_EQ(mode.nNozzleMaskCount, 4);
  EXPECT_EQ(mode.nAdditionalPrintingTime, 7);
}

TEST(ModeInfo, DefaultsOfAModeWithoutNamedElements) {
  ModeInfo fresh;
  fresh.nNozzleMaskCount = 9;  // the reader starts it at 0
  const auto document = Parse(ModeXml(Positional()));
  // Reads into an existing object, not a new one, so that the 9 set above proves the reader resets
  // the count when the element is absent.
  ModeInfoIO::Read(document->document_element(), fresh);
  EXPECT_EQ(fresh.nInkVolumeIndex, -1);
  EXPECT_EQ(fresh.flFeedResolutionPerPass, 180.0f);
  EXPECT_EQ(fresh.nNozzleMaskCount, 0);
  EXPECT_EQ(fresh.strNozzleMask, "");
  const std::string written = Write<ModeInfoIO>(fresh);
  EXPECT_EQ(TextAt(written, "nInkVolumeIndex"), "-1");
  EXPECT_EQ(TextAt(written, "flFeedResolutionPerPass"), "180.000");
  // The document had seven children, but the writer is expected to emit the nine named ones as
  // well, sixteen in a fixed order, whatever was present on reading.
  std::vector<std::string> expected;
  for (const auto& child : Positional()) expected.push_back(child.first);
  for (const auto& child : Named()) expected.push_back(child.first);
  EXPECT_EQ(ChildNames(written), expected);
}

TEST(ModeInfo, NamedElementsInAnyOrder) {
  Children reversed = Named();
  std::reverse(reversed.begin(), reversed.end());
  reversed.insert(reversed.begin() + 3, {"nUnknown", "1"});
  reversed.insert(reversed.begin(), {"nPassesPerLine", "99"});  // overwritten by the later one
  reversed.push_back({"nModeIndex", "77"});                     // positional name: skipped
  // The expected text is the plain full record: nUnknown has gone, nPassesPerLine is 8 and not 99,
  // and nModeIndex is still 12 and not 77. Reversing the named part has no effect, because the
  // writer uses its own order.
  EXPECT_EQ(Rewrite<ModeInfoIO>(ModeXml(Positional(), reversed)), FullMode());
}

TEST(ModeInfo, PositionalChildrenAreReadWhateverTheirNames) {
  Children children = Positional();
  // 25 slots counting up from 50, one more than the array holds. Slot 23 receives 50 + 23 = 73,
  // and the extra 74 is ignored. The slot names differ from value0 and so on, so position counts
  // at this inner level too.
  Child(children, "nInkIndexList") = Numbers(25, 50, "slot");
  for (auto& child : children) child.first = "p";
  const ModeInfo mode = Read<ModeInfoIO>(ModeXml(children));
  EXPECT_EQ(mode.nModeIndex, 12);
  EXPECT_EQ(mode.nInkIndexList[0], 50);
  EXPECT_EQ(mode.nInkIndexList[23], 73);
  EXPECT_EQ(mode.strDotSize, "SML");
}

TEST(ModeInfo, MissingPositionalChildren) {
  Children children = Positional();
  children.pop_back();
  ExpectMissing<ModeInfoIO>(ModeXml(children), "strDotSize");
  children = Positional();
  // 23 values fill slots 0 to 22, so slot 23 is the first one without a value. The error names
  // that slot, not the nInkIndexList element around it.
  Child(children, "nInkIndexList") = Numbers(23);
  ExpectMissing<ModeInfoIO>(ModeXml(children), "value23");
}

// Lamp powers as {slot 0 forward, slot 0 backward, slot 1 forward, slot 1 backward}.
using Powers = std::array<int32_t, 4>;

Powers PowersOf(const ModeInfo& mode) {
  return {mode.aUVLampPowerList[0].nForwardPower, mode.aUVLampPowerList[0].nBackwardPower,
          mode.aUVLampPowerList[1].nForwardPower, mode.aUVLampPowerList[1].nBackwardPower};
}

// The attribute text is joined straight to the tag name, so callers must start it with a space. An
// empty string gives an element without attributes.
std::string Lamp(std::string_view attribute, std::string_view children) {
  return "<UVLampPower" + std::string(attribute) + ">" + std::string(children) + "</UVLampPower>";
}

// The exact text expected once at least one power differs from 100. Both positions are then
// written with both powers, forward before backward, including those still at 100.
std::string WrittenLamps(const Powers& p) {
  return "<aUVLampPowerList><UVLampPower position=\"0\"><nForwardPower>" + std::to_string(p[0]) +
         "</nForwardPower><nBackwardPower>" + std::to_string(p[1]) + "</nBackwardPower></UVLampPower>" +
         "<UVLampPower position=\"1\"><nForwardPower>" + std::to_string(p[2]) + "</nForwardPower><nBackwardPower>" +
         std::to_string(p[3]) + "</nBackwardPower></UVLampPower></aUVLampPowerList>";
}

// Rules shown by the table: a power from 0 to 100 is taken, one outside leaves 100, and the two
// powers of an entry are judged separately, so forward 101 with backward 40 gives 100 and 40. An
// entry whose position is absent or is not 0 or 1 is skipped. 4294967296 is 2 to the power 32 and
// would become 0 if cut to 32 bits, so it must be rejected before any narrowing.
TEST(UVLampPower, ListCases) {
  struct Case {
    const char* what;
    std::string list;
    Powers powers;
  };
  const Case cases[] = {
      {"empty list", "", {100, 100, 100, 100}},
      {"position 1, forward only", Lamp(" position=\"1\"", "<nForwardPower>80</nForwardPower>"), {100, 100, 80, 100}},
      {"both positions", Lamp(" position=\"0\"", "<nBackwardPower>0</nBackwardPower><nForwardPower>100</nForwardPower>") +
                             Lamp(" position=\"1\"", "<nForwardPower>50</nForwardPower><nBackwardPower>60</nBackwardPower>"),
       {100, 0, 50, 60}},
      {"position 2", Lamp(" position=\"2\"", "<nForwardPower>10</nForwardPower>"), {100, 100, 100, 100}},
      {"position -1", Lamp(" position=\"-1\"", "<nForwardPower>10</nForwardPower>"), {100, 100, 100, 100}},
      {"position 4294967296", Lamp(" position=\"4294967296\"", "<nForwardPower>10</nForwardPower>"), {100, 100, 100, 100}},
      {"no position", Lamp("", "<nForwardPower>10</nForwardPower>"), {100, 100, 100, 100}},
      {"other attribute", Lamp(" slot=\"0\"", "<nForwardPower>10</nForwardPower>"), {100, 100, 100, 100}},
      {"position text reads as 0", Lamp(" position=\"lamp\"", "<nForwardPower>10</nForwardPower>"), {10, 100, 100, 100}},
      {"forward 101", Lamp(" position=\"0\"", "<nForwardPower>101</nForwardPower><nBackwardPower>40</nBackwardPower>"),
       {100, 40, 100, 100}},
      {"forward -5", Lamp(" position=\"1\"", "<nForwardPower>-5</nForwardPower><nBackwardPower>40</nBackwardPower>"),
       {100, 100, 100, 40}},
      {"backward 1000", Lamp(" position=\"1\"", "<nForwardPower>0</nForwardPower><nBackwardPower>1000</nBackwardPower>"),
       {100, 100, 0, 100}},
      {"any element name counts", "<Lamp position=\"0\"><nForwardPower>20</nForwardPower></Lamp>", {20, 100, 100, 100}},
      {"other children ignored", Lamp(" position=\"0\"", "<power>1</power><nForwardPower>30</nForwardPower>"),
       {30, 100, 100, 100}},
      {"repeated position: the later element sets both powers",
       Lamp(" position=\"0\"", "<nForwardPower>10</nForwardPower><nBackwardPower>20</nBackwardPower>") +
           Lamp(" position=\"0\"", "<nForwardPower>30</nForwardPower>"),
       {30, 100, 100, 100}},
      {"repeated power: the later wins",
       Lamp(" position=\"1\"", "<nForwardPower>10</nForwardPower><nForwardPower>90</nForwardPower>"), {100, 100, 90, 100}},
      {"text among the entries", "stray" + Lamp(" position=\"1\"", "<nBackwardPower>5</nBackwardPower>"),
       {100, 100, 100, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reads into a new record, so no power carries over. Within one list an entry puts
    // both of its powers back to 100 before its children are read: 10 and 20 followed by a second
    // entry with only forward 30 gives 30 and 100, not 30 and 20.
    const ModeInfo mode = Read<ModeInfoIO>(FullMode(c.list));
    EXPECT_EQ(PowersOf(mode), c.powers);
    // With all four powers at 100 the writer emits an empty list. Nothing is lost by that, since
    // the reader gives 100 to whatever the list does not mention.
    const bool unchanged = c.powers == Powers{100, 100, 100, 100};
    const std::string written = Fragment(Write<ModeInfoIO>(mode), "aUVLampPowerList");
    EXPECT_EQ(written, unchanged ? "<aUVLampPowerList/>" : WrittenLamps(c.powers));
    // What was written reads back to the same powers.
    EXPECT_EQ(PowersOf(Read<ModeInfoIO>(Write<ModeInfoIO>(mode))), c.powers);
  }
}

TEST(UVLampPower, CopiesKeepTheirOwnReferencePower) {
  ModeInfo mode = Read<ModeInfoIO>(FullMode(Lamp(" position=\"1\"", "<nForwardPower>80</nForwardPower>")));
  mode.aUVLampPowerList[0].nReferencePower = 7;  // not part of the value
  const ModeInfo copy = mode;
  // The source holds 7, yet the copy has 100: neither copy construction nor assignment carries
  // nReferencePower over, while the four lamp powers do come across.
  EXPECT_EQ(copy.aUVLampPowerList[0].nReferencePower, 100);
  EXPECT_EQ(PowersOf(copy), (Powers{100, 100, 80, 100}));
  ModeInfo assigned;
  assigned = mode;
  EXPECT_EQ(assigned.aUVLampPowerList[0].nReferencePower, 100);
  // Equal texts show that the two ways of copying agree on all the written fields, not only on the
  // lamp powers.
  EXPECT_EQ(Write<ModeInfoIO>(assigned), Write<ModeInfoIO>(copy));
}

}  // namespace
