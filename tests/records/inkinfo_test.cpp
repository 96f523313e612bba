// InkInfo and InkConfigInfo: positional children, colour components kept to 8 bits, the price
// with three decimals and the 24 ink slots.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "deviceseries/InkInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::InkConfigInfo;
using deviceseries::InkConfigInfoIO;
using deviceseries::InkInfo;
using deviceseries::InkInfoIO;
using namespace recordtest;

// Checks the XML form of InkInfo and InkConfigInfo by composing records as text, reading them, and
// comparing the fields or the text written back. The builders nest: Colour and InkHead make the
// leading children, Ink wraps them with whatever a test appends, and InkConfig does the same for
// the other record. Both records take their leading children by position, so the order in the
// builders matters. After those they differ: InkInfo reads price and capacity by name, while
// InkConfigInfo ignores what follows.
std::string Colour(std::string_view name, std::string_view r, std::string_view g, std::string_view b) {
  return El(name, El("R", r) + El("G", g) + El("B", b));
}

// The five positional children of an InkInfo.
std::string InkHead(std::string_view light = {}, std::string_view dark = {}) {
  // An empty argument selects the default colour, so it cannot be used to leave a colour out; a
  // test that needs a missing child composes the record by hand. A non-empty argument must be the
  // whole element, not just its content.
  return El("nInkIndex", "3") + Localized("strLongInkName", "Cyan") + El("strShortInkName", "C") +
         (light.empty() ? Colour("lightColor", "128", "255", "255") : std::string(light)) +
         (dark.empty() ? Colour("darkColor", "0", "160", "233") : std::string(dark));
}

std::string Ink(const std::string& body) { return El("InkInfo", body); }

TEST(InkInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = Ink(InkHead() + El("flPrice", "120.500") + El("nCapacity", "1000"));
  EXPECT_EQ(Rewrite<InkInfoIO>(xml), xml);
  const InkInfo ink = Read<InkInfoIO>(xml);
  EXPECT_EQ(ink.nInkIndex, 3);
  EXPECT_EQ(ink.strLongInkName[12], "Cyan");
  EXPECT_EQ(ink.strShortInkName, "C");
  EXPECT_EQ(ink.lightColor.R, 128);
  EXPECT_EQ(ink.darkColor.G, 160);
  EXPECT_EQ(ink.darkColor.B, 233);
  // Exact comparison works because 120.5 has an exact float value.
  EXPECT_EQ(ink.flPrice, 120.5f);
  EXPECT_EQ(ink.nCapacity, 1000);
}

// Each tail follows a complete positional part. The rows show that the order of named elements is
// free, unknown ones are skipped, the last duplicate wins (1 then 2.5 gives 2.5), and absent or
// unreadable numbers give 0.
TEST(InkInfo, NamedFields) {
  struct Case {
    const char* tail;
    float price;
    int capacity;
  };
  const Case cases[] = {
      {"", 0.0f, 0},
      {"<flPrice>2.5</flPrice><nCapacity>700</nCapacity>", 2.5f, 700},
      {"<nCapacity>700</nCapacity><flPrice>2.5</flPrice>", 2.5f, 700},
      {"<nCapacity>700</nCapacity><Other>1</Other><flPrice>2.5</flPrice>", 2.5f, 700},
      {"<flPrice>1</flPrice><nCapacity>5</nCapacity><flPrice>2.5</flPrice><nCapacity>700</nCapacity>", 2.5f, 700},
      // Named elements are not matched against the positional part.
      {"<nInkIndex>9</nInkIndex><flPrice>abc</flPrice>", 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const InkInfo ink = Read<InkInfoIO>(Ink(InkHead() + c.tail));
    // Stays 3 even for the row with a trailing nInkIndex of 9, because the index comes from the
    // first child alone.
    EXPECT_EQ(ink.nInkIndex, 3);
    EXPECT_EQ(ink.flPrice, c.price);
    EXPECT_EQ(ink.nCapacity, c.capacity);
  }
}

TEST(InkInfo, ColourComponentsKeepTheirLowEightBits) {
  // 300 is 256 + 44, so 44 remains; -1 has all bits set and gives 255; 256 and -256 have an empty
  // low byte. 99999999999 is 0x174876E7FF, whose low byte is 255, as is that of the largest 32-bit
  // int.
  const std::pair<const char*, int> cases[] = {{"300", 44},  {"-1", 255}, {"255", 255},       {"256", 0},
                                               {"0", 0},     {"abc", 0},  {"99999999999", 255}, {"-256", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // The same text goes into the first component of one colour and the last of the other, so both
    // ends of the triple are covered.
    const InkInfo ink = Read<InkInfoIO>(Ink(InkHead(Colour("lightColor", text, "1", "2"), Colour("darkColor", "3", "4", text))));
    EXPECT_EQ(ink.lightColor.R, expected);
    EXPECT_EQ(ink.darkColor.B, expected);
    const std::string written = Write<InkInfoIO>(ink);
    EXPECT_EQ(TextAt(written, "lightColor/R"), std::to_string(expected));
    EXPECT_EQ(TextAt(written, "darkColor/B"), std::to_string(expected));
  }
}

// Writing rounds, so a price does not survive with full precision: 12.3456 becomes "12.346", and
// reading that gives 12.346f, not the original value.
TEST(InkInfo, PriceIsWrittenWithThreeDecimals) {
  InkInfo ink;
  ink.flPrice = 12.3456f;
  const std::string written = Write<InkInfoIO>(ink);
  EXPECT_EQ(TextAt(written, "flPrice"), "12.346");
  EXPECT_EQ(Read<InkInfoIO>(written).flPrice, 12.346f);
}

TEST(InkInfo, FirstFiveChildrenAreTakenByPosition) {
  const std::string xml = Ink(El("a", "3") + Localized("b", "Cyan") + El("c", "C") + Colour("shade", "1", "2", "3") +
                              Colour("tone", "4", "5", "6") + El("nCapacity", "9"));
  const InkInfo ink = Read<InkInfoIO>(xml);
  EXPECT_EQ(ink.nInkIndex, 3);
  EXPECT_EQ(ink.strLongInkName[0], "Cyan");
  EXPECT_EQ(ink.strShortInkName, "C");
  EXPECT_EQ(ink.lightColor.B, 3);
  EXPECT_EQ(ink.darkColor.R, 4);
  // The capacity is found by its name, directly after five children whose names the reader does
  // not look at.
  EXPECT_EQ(ink.nCapacity, 9);
  // Colour children are positional too, and the writer gives them their own names.
  const InkInfo odd = Read<InkInfoIO>(Ink(InkHead(El("lightColor", "<B>1</B><G>2</G><R>3</R>"))));
  EXPECT_EQ(odd.lightColor.R, 1);
  EXPECT_EQ(odd.lightColor.B, 3);
  EXPECT_EQ(Fragment(Write<InkInfoIO>(odd), "lightColor"), "<lightColor><R>1</R><G>2</G><B>3</B></lightColor>");
}

// The second argument names the child the read must report as missing. A colour is checked like
// the record itself: two components leave B missing, and an empty darkColor already fails at R.
TEST(InkInfo, MissingChildren) {
  ExpectMissing<InkInfoIO>(Ink(El("nInkIndex", "1") + Localized("strLongInkName", "K") + El("strShortInkName", "K") +
                               Colour("lightColor", "0", "0", "0")),
                           "darkColor");
  ExpectMissing<InkInfoIO>(Ink(InkHead(El("lightColor", El("R", "1") + El("G", "2")))), "B");
  ExpectMissing<InkInfoIO>(Ink(InkHead({}, El("darkColor", ""))), "R");
  ExpectMissing<InkInfoIO>("<InkInfo/>", "nInkIndex");
}

// The tail lands after the four positional children, outside the slot list.
std::string InkConfig(const std::string& slots, const std::string& tail = {}) {
  return El("InkConfigInfo", El("nInkConfigIndex", "2") + Localized("strInkConfigName", "CMYK") +
                                 El("strFolderName", "CMYK") + El("nInkIndexList", slots) + tail);
}

TEST(InkConfigInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  std::string slots;
  // Slots 0 to 3 hold their own number and 4 to 23 hold -1, so the checks on slots 3 and 4
  // straddle the change.
  for (int i = 0; i < 24; ++i) slots += El("nInkIndex", std::to_string(i < 4 ? i : -1));
  const std::string xml = InkConfig(slots);
  EXPECT_EQ(Rewrite<InkConfigInfoIO>(xml), xml);
  const InkConfigInfo config = Read<InkConfigInfoIO>(xml);
  EXPECT_EQ(config.nInkConfigIndex, 2);
  EXPECT_EQ(config.strInkConfigName[6], "CMYK");
  EXPECT_EQ(config.strFolderName, "CMYK");
  EXPECT_EQ(config.nInkIndexList[3], 3);
  EXPECT_EQ(config.nInkIndexList[4], -1);
}

TEST(InkConfigInfo, SlotCount) {
  // 25 children: the first 24 are read, whatever their names.
  const InkConfigInfo config = Read<InkConfigInfoIO>(InkConfig(Numbers(25, 10)));
  // The values run from 10 to 34; slot 23 gets 10 + 23 = 33, and the 25th value, 34, is dropped.
  EXPECT_EQ(config.nInkIndexList[0], 10);
  EXPECT_EQ(config.nInkIndexList[23], 33);
  const std::vector<std::string> written = ChildNames(Write<InkConfigInfoIO>(config), "nInkIndexList");
  EXPECT_EQ(written, std::vector<std::string>(24, "nInkIndex"));
  // 23 children fail.
  ExpectMissing<InkConfigInfoIO>(InkConfig(Numbers(23, 10)), "nInkIndex");
  ExpectMissing<InkConfigInfoIO>("<InkConfigInfo><a>1</a><b/><c/></InkConfigInfo>", "nInkIndexList");
}

TEST(InkConfigInfo, EveryDefaultSlotIsWritten) {
  const std::string written = Write<InkConfigInfoIO>(InkConfigInfo{});
  EXPECT_EQ(ChildNames(written), (std::vector<std::string>{"nInkConfigIndex", "strInkConfigName", "strFolderName",
                                                          "nInkIndexList"}));
  EXPECT_EQ(ChildNames(written, "nInkIndexList").size(), 24u);
  // The list element holds only child elements, so it has no text of its own.
  EXPECT_EQ(TextAt(written, "nInkIndexList"), "");
  EXPECT_EQ(ChildNames(written, "strInkConfigName").size(), 13u);
}

// Unlike the named tail of InkInfo, a repeated nInkConfigIndex does not replace the first value: 2
// stays, not 99.
TEST(InkConfigInfo, ChildrenAfterTheFourthAreIgnored) {
  const InkConfigInfo config =
      Read<InkConfigInfoIO>(InkConfig(Numbers(24), El("nInkConfigIndex", "99") + El("strFolderName", "other")));
  EXPECT_EQ(config.nInkConfigIndex, 2);
  EXPECT_EQ(config.strFolderName, "CMYK");
}

}  // namespace
