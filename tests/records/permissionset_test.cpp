// PermissionSet with its screenOption and CalibrationInfo records: the direction normalisation,
// the read defaults of eScreen and bRecommended, the conditionally written elements and the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/PermissionSet.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::CalibrationInfo;
using deviceseries::CalibrationInfoIO;
using deviceseries::PermissionSet;
using deviceseries::PermissionSetIO;
using deviceseries::ScreenOption;
using deviceseries::ScreenOptionIO;
using namespace recordtest;

// Takes the list by value and returns the changed copy, so calls can be chained. Each element with
// this name gets the value; if there is none, the list comes back as it was.
Children With(Children children, const std::string& name, const std::string& value) {
  for (auto& child : children) {
    if (child.first == name) child.second = value;
  }
  return children;
}

// `children` with the element `name` removed.
Children Without(Children children, const std::string& name) {
  children.erase(std::remove_if(children.begin(), children.end(), [&](const auto& c) { return c.first == name; }),
                 children.end());
  return children;
}

// `children` with `element` inserted before the element `before`.
Children Insert(Children children, const std::string& before, std::pair<std::string, std::string> element) {
  // Without an element of that name find_if yields the end, and the new element is then appended.
  const auto at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.first == before; });
  children.insert(at, std::move(element));
  return children;
}

std::string Permission(const Children& children) { return Compose("PermissionSet", children); }

// density and lab values with `count` entries.
std::string Density(int count) {
  // The entries are 0.500, 1.500 and so on, up to 20.500 for a count of 21. They have exact float
  // forms, so tests can compare them with plain equality.
  std::string values;
  for (int i = 0; i < count; ++i) values += El("value", std::to_string(i) + ".500");
  return El("density", values);
}

// The markup of one entry is repeated count times. Passing another entry lets a test leave out a
// component, such as b.
std::string Lab(int count, const std::string& entry = El("l", "50.000") + El("a", "-1.250") + El("b", "3.000")) {
  std::string values;
  for (int i = 0; i < count; ++i) values += El("value", entry);
  return El("lab", values);
}

// By default both lists have 21 entries, the number the reader requires. Tests pass their own
// density or lab to depart from it in one list at a time.
std::string Calibration(int limit, const std::string& density = Density(21), const std::string& lab = Lab(21)) {
  return El("CalibrationInfo", El("nOutputLimit", std::to_string(limit)) + density + lab);
}

TEST(PermissionSet, WrittenRecordReadsAndWritesBackUnchanged) {
  Children children = PermissionSetChildren(7, 2);
  children = With(children, "aCalibrationInfoList", Calibration(100) + Calibration(90));
  children = With(children, "anFMPatternIndexList", El("anFMPatternIndex", "4") + El("anFMPatternIndex", "5"));
  const std::string xml = Permission(children);
  EXPECT_EQ(Rewrite<PermissionSetIO>(xml), xml);
  const PermissionSet permission = Read<PermissionSetIO>(xml);
  EXPECT_EQ(permission.nPermissionIndex, 7);
  EXPECT_EQ(permission.nSeparationIndex, 2);
  // 65537 is 1 * 65536 + 1, direction 1 with flag 1. That is already in normal form, so reading
  // leaves it alone and the text can come back unchanged.
  EXPECT_EQ(permission.eDirection, 65537u);
  EXPECT_EQ(permission.eScreen, 1);
  EXPECT_EQ(permission.strPrinterProfile, "Duravix UV Gloss.icc");
  ASSERT_EQ(permission.aCalibrationInfoList.GetSize(), 2);
  EXPECT_EQ(permission.aCalibrationInfoList[1].nOutputLimit, 90);
  EXPECT_EQ(permission.aCalibrationInfoList[0].density[20], 20.5f);
  EXPECT_EQ(permission.aCalibrationInfoList[0].lab[20].a, -1.25f);
  ASSERT_EQ(permission.anFMPatternIndexList.GetSize(), 2);
  EXPECT_EQ(permission.anFMPatternIndexList[1], 5);
  // The fixture has no bRecommended element. The value is taken from the visibility, and the
  // writer leaves the element out again because the two agree.
  EXPECT_TRUE(permission.bRecommended);
}

TEST(PermissionSet, DirectionIsNormalised) {
  // The upper 16 bits hold the direction in effect and the lower 16 the flags. An upper part of 1
  // or 2 is kept; otherwise flag 2 is preferred to flag 1, and the flags themselves stay. For
  // example 196611 is 3 * 65536 + 3: the upper 3 is dropped, flag 2 is set, and 2 * 65536 + 3
  // gives 131075.
  const std::pair<const char*, uint32_t> cases[] = {
      {"65537", 65537},   // upper 1, lower 1
      {"1", 65537},       // no direction in effect: flag 1 gives direction 1
      {"2", 131074},      // flag 2 gives direction 2
      {"3", 131075},      // both flags: direction 2
      {"196611", 131075}, // upper 3 is no direction
      {"131073", 131073}, // upper 2 stays, whatever the flags
      {"0", 0},
      {"4", 4},           // no usable flag: left as read
      {"-1", 0x2FFFFu},   // upper 0xFFFF, every flag
      {"99999999999", 0x2FFFFu},  // saturated at 0x7FFFFFFF
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const PermissionSet permission = Read<PermissionSetIO>(Permission(With(PermissionSetChildren(1), "eDirection", text)));
    EXPECT_EQ(permission.eDirection, expected);
    const std::string written = TextAt(Write<PermissionSetIO>(permission), "eDirection");
    // The field is unsigned but its text is that of a signed 32-bit number, hence the cast before
    // comparing.
    EXPECT_EQ(written, std::to_string(static_cast<int32_t>(expected)));
  }
}

TEST(PermissionSet, ScreenDefaultsToOne) {
  // A constructed record and one read without the element differ on purpose here: the constructor
  // gives 0 and the reader 1. Code that builds a record itself does not get the reader's default.
  EXPECT_EQ(PermissionSet().eScreen, 0);
  const PermissionSet permission = Read<PermissionSetIO>(Permission(Without(PermissionSetChildren(1), "eScreen")));
  EXPECT_EQ(permission.eScreen, 1);
  EXPECT_EQ(TextAt(Write<PermissionSetIO>(permission), "eScreen"), "1");
}

TEST(PermissionSet, RecommendedFollowsVisibilityUnlessGiven) {
  struct Case {
    const char* visible;      // nullptr: no element
    const char* recommended;  // nullptr: no element
    bool readVisible;
    bool readRecommended;
  };
  const Case cases[] = {
      {"true", nullptr, true, true},     {"false", nullptr, false, false}, {nullptr, nullptr, true, true},
      {"true", "false", true, false},    {"false", "true", false, true},   {"true", "true", true, true},
      {nullptr, "false", true, false},   {"false", "false", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.visible ? c.visible : "-") + " " + (c.recommended ? c.recommended : "-"));
    Children children = Without(PermissionSetChildren(1), "bVisiblePermission");
    // When both are given, bRecommended goes to the start of the named part and bVisiblePermission
    // to the very end. The visibility read later must therefore not overwrite a recommendation
    // already given, and a missing recommendation can only be settled once the visibility is
    // known.
    if (c.recommended) children.insert(children.begin() + 4, {"bRecommended", c.recommended});
    if (c.visible) children.push_back({"bVisiblePermission", c.visible});
    const PermissionSet permission = Read<PermissionSetIO>(Permission(children));
    EXPECT_EQ(permission.bVisiblePermission, c.readVisible);
    EXPECT_EQ(permission.bRecommended, c.readRecommended);
    const std::string written = Write<PermissionSetIO>(permission);
    EXPECT_EQ(TextAt(written, "bVisiblePermission"), c.readVisible ? "true" : "false");
    // The element is written only when it differs from the visibility, the one case in which the
    // reader could not work it out.
    EXPECT_EQ(TextAt(written, "bRecommended"),
              c.readRecommended == c.readVisible ? "<absent>" : (c.readRecommended ? "true" : "false"));
    // bRecommended, when written, follows bVisiblePermission.
    const std::vector<std::string> names = ChildNames(written);
    const auto visibleAt = std::find(names.begin(), names.end(), "bVisiblePermission");
    if (c.readRecommended != c.readVisible) {
      EXPECT_EQ(*(visibleAt + 1), "bRecommended");
    }
    // Completes the circle: an element left out is derived again from the visibility, so all eight
    // combinations keep their value.
    const PermissionSet again = Read<PermissionSetIO>(written);
    EXPECT_EQ(again.bRecommended, c.readRecommended);
  }
}

// The children stand in the order the writer uses, because the result is also compared with
// written text. degrees is markup for the angle elements, not a number.
std::string Screen(const char* custom, const char* lines, const char* shape, const std::string& degrees) {
  return El("bUseCustomSetting", custom) + El("nLineCount", lines) + El("eDotShape", shape) + El("flDegrees", degrees);
}

TEST(PermissionSet, ScreenOptionIsWrittenOnlyForScreenEight) {
  const std::string screen =
      Screen("true", "60", "2", El("flDegree0", "15.000") + El("flDegree1", "75.000") + El("flDegree2", "0.000"));
  for (const char* eScreen : {"8", "65569", "1"}) {
    SCOPED_TRACE(eScreen);
    Children children = With(PermissionSetChildren(1), "eScreen", eScreen);
    // Placed directly before anVControlIndexList, where the writer puts it. For eScreen 8 the
    // whole written text is compared with this document, so another place would fail.
    children = Insert(children, "anVControlIndexList", {"screenOption", screen});
    const PermissionSet permission = Read<PermissionSetIO>(Permission(children));
    // Read whatever eScreen says.
    EXPECT_TRUE(permission.screenOption.bUseCustomSetting);
    EXPECT_EQ(permission.screenOption.nLineCount, 60);
    EXPECT_EQ(permission.screenOption.eDotShape, 2);
    // Stops the test if the list is too short, before the element at index 1 is used.
    ASSERT_EQ(permission.screenOption.flDegrees.GetSize(), 3);
    EXPECT_EQ(permission.screenOption.flDegrees[1], 75.0f);
    const std::string written = Write<PermissionSetIO>(permission);
    if (std::string(eScreen) == "8") {
      EXPECT_EQ(written, Permission(children));
    } else {
      // For other values the written text equals the fixture without screenOption, so options read
      // from such a document do not survive a rewrite.
      EXPECT_EQ(written, Permission(With(PermissionSetChildren(1), "eScreen", eScreen)));
    }
  }
}

TEST(ScreenOption, Reading) {
  struct Case {
    const char* what;
    std::string body;
    bool custom;
    int lines;
    int shape;
    std::vector<float> degrees;
  };
  // A missing element gives false, 30, 1 and no angles. A second flDegrees replaces the first
  // list, in contrast to the lists of PermissionSet itself, which grow. Angle elements are taken
  // whatever their names, and an angle beyond the float range becomes the largest finite float
  // with its sign.
  const Case cases[] = {
      {"empty", "", false, 30, 1, {}},
      {"reverse order", El("flDegrees", El("a", "1") + El("b", "2.5")) + El("eDotShape", "3") + El("nLineCount", "45") +
                            El("bUseCustomSetting", "true"),
       true, 45, 3, {1.0f, 2.5f}},
      {"unknown skipped, last wins", El("nLineCount", "10") + El("nDots", "1") + El("nLineCount", "20"), false, 20, 1, {}},
      {"flDegrees twice: the later list", El("flDegrees", El("flDegree0", "1")) + El("flDegrees", El("flDegree0", "7")),
       false, 30, 1, {7.0f}},
      {"angle beyond the float range", El("flDegrees", El("flDegree0", "1e300") + El("flDegree1", "-1e300")), false, 30, 1,
       {3.40282347e38f, -3.40282347e38f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenOption screen;
    // The members start with values other than the defaults, so the empty body shows that the
    // reader resets them and does not merely leave them alone.
    screen.bUseCustomSetting = true;
    screen.nLineCount = 99;
    screen.eDotShape = 99;
    const auto document = Parse(El("screenOption", c.body));
    ScreenOptionIO::Read(document->document_element(), screen);
    EXPECT_EQ(screen.bUseCustomSetting, c.custom);
    EXPECT_EQ(screen.nLineCount, c.lines);
    EXPECT_EQ(screen.eDotShape, c.shape);
    ASSERT_EQ(screen.flDegrees.GetSize(), static_cast<int32_t>(c.degrees.size()));
    for (size_t i = 0; i < c.degrees.size(); ++i) EXPECT_EQ(screen.flDegrees[static_cast<int32_t>(i)], c.degrees[i]);
  }
}

TEST(PermissionSet, WithoutScreenOption) {
  const PermissionSet permission = Read<PermissionSetIO>(Permission(PermissionSetChildren(1)));
  EXPECT_FALSE(permission.screenOption.bUseCustomSetting);
  EXPECT_EQ(permission.screenOption.nLineCount, 30);
  EXPECT_EQ(permission.screenOption.eDotShape, 1);
  EXPECT_EQ(permission.screenOption.flDegrees.GetSize(), 0);
  // eScreen 8 without angles writes an empty angle list.
  PermissionSet custom = permission;
  // Only eScreen changes; the options still hold their read defaults. The writer then emits them
  // in full, so a record switched to screen 8 by code gets a complete screenOption element.
  custom.eScreen = 8;
  EXPECT_EQ(Fragment(Write<PermissionSetIO>(custom), "screenOption"),
            "<screenOption>" + Screen("false", "30", "1", "") + "</screenOption>");
}

TEST(CalibrationInfo, ValueCounts) {
  // 22 density values: the 22nd is ignored and the next write has 21.
  const std::string xml = Permission(With(PermissionSetChildren(1), "aCalibrationInfoList", Calibration(5, Density(22))));
  const PermissionSet permission = Read<PermissionSetIO>(xml);
  ASSERT_EQ(permission.aCalibrationInfoList.GetSize(), 1);
  EXPECT_EQ(permission.aCalibrationInfoList[0].density[20], 20.5f);
  const std::string written = Write<PermissionSetIO>(permission);
  EXPECT_EQ(ChildNames(written, "aCalibrationInfoList/CalibrationInfo/density").size(), 21u);
  // The expected text uses the default calibration with 21 values, so the surplus one has to be
  // gone and everything else has to be unchanged.
  EXPECT_EQ(written, Permission(With(PermissionSetChildren(1), "aCalibrationInfoList", Calibration(5))));

  // The error names the innermost child that could not be found: value when a list has 20 entries,
  // b when a lab entry stops after a, and lab when that list is absent. An empty record fails at
  // nOutputLimit, which is read first.
  const std::pair<std::string, const char*> failing[] = {
      {Calibration(5, Density(20)), "value"},
      {Calibration(5, Density(21), Lab(20)), "value"},
      {Calibration(5, Density(21), Lab(21, El("l", "1") + El("a", "2"))), "b"},
      {El("CalibrationInfo", El("nOutputLimit", "1") + Density(21)), "lab"},
      {"<CalibrationInfo/>", "nOutputLimit"},
  };
  for (const auto& [calibration, field] : failing) {
    SCOPED_TRACE(calibration.substr(0, 80));
    ExpectMissing<PermissionSetIO>(Permission(With(PermissionSetChildren(1), "aCalibrationInfoList", calibration)), field);
  }
}

TEST(CalibrationInfo, ChildrenAreTakenByPosition) {
  // The names x, y and z match no component, so l, a and b can only be filled by order: 1.25, 2.5
  // and -3.
  const std::string entry = El("x", "1.25") + El("y", "2.5") + El("z", "-3");
  std::string density;
  for (int i = 0; i < 21; ++i) density += El("d", std::to_string(i));
  std::string lab;
  for (int i = 0; i < 21; ++i) lab += El("e", entry);
  const auto document = Parse(El("c", El("n", "77") + El("dens", density) + El("labs", lab)));
  CalibrationInfo calibration{};
  // Called directly on the root element, which is named c here. That shows the element's own name
  // is not compared either.
  CalibrationInfoIO::Read(document->document_element(), calibration);
  EXPECT_EQ(calibration.nOutputLimit, 77);
  EXPECT_EQ(calibration.density[13], 13.0f);
  EXPECT_EQ(calibration.lab[20].l, 1.25f);
  EXPECT_EQ(calibration.lab[20].a, 2.5f);
  EXPECT_EQ(calibration.lab[20].b, -3.0f);
}

TEST(PermissionSet, ListElementsTwice) {
  Children children = PermissionSetChildren(1);
  // One calibration in the first element and two in the second add up to three, kept in document
  // order. The last entry therefore has limit 3.
  children = With(children, "aCalibrationInfoList", Calibration(1));
  children.push_back({"aCalibrationInfoList", Calibration(2) + Calibration(3)});
  children.push_back({"anVControlIndexList", El("x", "4")});
  children.push_back({"anFMPatternIndexList", El("anFMPatternIndex", "6")});
  children.push_back({"anFMPatternIndexList", El("anFMPatternIndex", "7")});
  const PermissionSet permission = Read<PermissionSetIO>(Permission(children));
  ASSERT_EQ(permission.aCalibrationInfoList.GetSize(), 3);
  EXPECT_EQ(permission.aCalibrationInfoList[0].nOutputLimit, 1);
  EXPECT_EQ(permission.aCalibrationInfoList[2].nOutputLimit, 3);
  // The fixture already holds one index, 0. The second element adds 4 behind it and does not
  // replace the list.
  ASSERT_EQ(permission.anVControlIndexList.GetSize(), 2);
  EXPECT_EQ(permission.anVControlIndexList[1], 4);
  ASSERT_EQ(permission.anFMPatternIndexList.GetSize(), 2);
  EXPECT_EQ(permission.anFMPatternIndexList[1], 7);
  const std::string written = Write<PermissionSetIO>(permission);
  EXPECT_EQ(ChildNames(written, "aCalibrationInfoList").size(), 3u);
  // Two list elements become one on writing, and the child that was read under the name x gets the
  // proper name anVControlIndex.
  EXPECT_EQ(Fragment(written, "anVControlIndexList"),
            "<anVControlIndexList><anVControlIndex>0</anVControlIndex><anVControlIndex>4</anVControlIndex>"
            "</anVControlIndexList>");
}

TEST(PermissionSet, NamedElementsInAnyOrder) {
  Children children = PermissionSetChildren(3, 1);
  children = With(children, "aCalibrationInfoList", Calibration(1));
  children = With(children, "strNextPermissionIndex", "4");
  const std::string expected = Permission(children);
  // The first four children are positional and must keep their places; only what follows them may
  // be reversed.
  std::reverse(children.begin() + 4, children.end());
  children.insert(children.begin() + 6, {"nUnknown", "1"});
  children.insert(children.begin() + 4, {"nInkLimit", "1"});  // the later one wins
  children.push_back({"nModeIndex", "99"});                    // positional name: skipped
  // The expected text was taken before the list was disturbed, so it has the original nInkLimit
  // and nModeIndex and no nUnknown.
  EXPECT_EQ(Rewrite<PermissionSetIO>(Permission(children)), expected);
}

TEST(PermissionSet, PositionalPart) {
  // Names are not compared; the ink configuration list takes every child.
  Children children = PermissionSetChildren(3);
  children[0].first = "a";
  // Both children are accepted although only one has the usual name, giving 5 and 6 in document
  // order.
  children[1] = {"b", El("x", "5") + El("anInkConfigIndex", "6")};
  children[2].first = "c";
  children[3].first = "d";
  const PermissionSet permission = Read<PermissionSetIO>(Permission(children));
  EXPECT_EQ(permission.nPermissionIndex, 3);
  ASSERT_EQ(permission.anInkConfigIndexList.GetSize(), 2);
  EXPECT_EQ(permission.anInkConfigIndexList[0], 5);
  EXPECT_EQ(permission.nModeIndex, 3);
  // Three children leave nModeIndex, the fourth positional field, without a value. The renamed
  // ones before it still count, so the error names this field and not an earlier one.
  children.resize(3);
  ExpectMissing<PermissionSetIO>(Permission(children), "nModeIndex");
}

TEST(PermissionSet, EmptyTextsAndLists) {
  const PermissionSet permission = Read<PermissionSetIO>(Permission(PermissionSetChildren(1)));
  EXPECT_EQ(permission.strNextPermissionIndex, "");
  const std::string written = Write<PermissionSetIO>(permission);
  // Empty texts and empty lists keep their element in self-closing form. Only screenOption and
  // bRecommended depend on a condition in these tests.
  EXPECT_EQ(Fragment(written, "strNextPermissionIndex"), "<strNextPermissionIndex/>");
  EXPECT_EQ(Fragment(written, "anFMPatternIndexList"), "<anFMPatternIndexList/>");
  EXPECT_EQ(Fragment(written, "aCalibrationInfoList"), "<aCalibrationInfoList/>");
}

}  // namespace
