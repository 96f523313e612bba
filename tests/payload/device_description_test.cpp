// The five device descriptions: well-formed UTF-8 XML in the shape the vendor delivers, every
// cross-reference resolved, media named in thirteen languages, and sized like the real documents.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Checks each .dsr device description as parsed XML: its size and encoding, the order of its
// elements, the references between its lists, and the text form of its numbers and commands. The
// fixture loads the document named by the test parameter, and the tests start from the shared
// root. Reference checks first gather the index values of one list into a set, then look up each
// index that other records store. A separate test at the end loads every variant itself and
// matches the .icc rows against the media and resolutions found there.
class DeviceDescription : public testing::TestWithParam<std::string> {
 protected:
  // GoogleTest builds a new fixture for each test, so the document is parsed anew each time. A
  // fatal failure here also keeps the test body from running, which is why the tests use root_
  // without checking it.
  void SetUp() override {
    path_ = DeviceFile(GetParam(), ".dsr");
    const pugi::xml_parse_result result = document_.load_file(path_.c_str());
    ASSERT_TRUE(result) << path_ << ": " << result.description() << " at offset " << result.offset;
    root_ = document_.document_element();
  }

  // The `nX` values of the records in a top-level list, which must be unique.
  std::set<int> Indexes(const char* list, const char* field) {
    std::set<int> indexes;
    // A repeated value makes insert return false: 1, 2, 2 reports one failure and still returns
    // the set {1, 2}. EXPECT is needed here, because ASSERT returns without a value and would not
    // compile in this function.
    for (pugi::xml_node record : Elements(root_.child(list))) {
      EXPECT_TRUE(indexes.insert(IntOf(record, field)).second) << list << " repeats " << field;
    }
    return indexes;
  }

  fs::path path_;
  pugi::xml_document document_;
  // A light handle into document_, which owns the nodes. It is valid only while document_ lives
  // and is not loaded again.
  pugi::xml_node root_;
};

TEST_P(DeviceDescription, SizeIsOneToFiveMegabytes) {
  const auto size = fs::file_size(path_);
  // The limits are decimal megabytes and inclusive, so 5000000 bytes pass while 5 MiB, 5242880
  // bytes, would fail.
  EXPECT_GE(size, 1000000u);
  EXPECT_LE(size, 5000000u);
}

TEST_P(DeviceDescription, Utf8WithDeclarationAndVersionedRoot) {
  const std::string text = ReadFile(path_);
  // The declaration is checked in the text because pugixml's default parse leaves it out of the
  // tree. With position 0, rfind can match only at the very start, so even one byte before the
  // declaration fails.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NO_THROW(CodePoints(text));
  EXPECT_STREQ(root_.name(), "DeviceSeries");
  EXPECT_STREQ(root_.attribute("strVersion").value(), "3.3.1.0");
}

TEST_P(DeviceDescription, RootHoldsTheThirteenChildrenInOrder) {
  const std::vector<std::string> expected = {
      "aModelInfoList", "aInkInfoList",  "aInkConfigInfoList", "aResolutionInfoList",        "aModeInfoList",
      "aSeparationInfoList", "aVControlPointList", "aPatternInfoList", "commandSet", "aMediaInfoList",
      "aPrintChartFileInfoSetList", "aInkVolumeInfoList", "strFirmwareDownloadURL"};
  // Comparing whole vectors covers names, number and order at once: a missing, extra or swapped
  // child fails.
  EXPECT_EQ(ElementNames(root_), expected);
}

TEST_P(DeviceDescription, LocalizedStringsHoldTheThirteenLanguagesInOrder) {
  int count = 0;
  for (const char* name : {"strLongInkName", "strInkConfigName", "strResolutionName", "strSeparationName",
                           "strMediaName", "strBaseMediaName", "strQualityName", "strFirmwareDownloadURL"}) {
    // The leading slashes make the search cover the whole document, so the element is found at any
    // depth and under any parent.
    for (const pugi::xpath_node& found : root_.select_nodes((std::string("//") + name).c_str())) {
      EXPECT_EQ(ElementNames(found.node()), LanguageNames()) << name;
      // A language element may hold text or nothing. When it is empty, first_child gives a null
      // node, whose type is not node_element, so the check passes.
      for (pugi::xml_node language : Elements(found.node())) EXPECT_FALSE(language.first_child().type() == pugi::node_element);
      ++count;
    }
  }
  // Without this floor the test would pass on a document in which none of the searches finds
  // anything.
  EXPECT_GT(count, 100);
}

TEST_P(DeviceDescription, ModelsEndAfterBHalfCutFeature) {
  const std::vector<pugi::xml_node> models = Elements(root_.child("aModelInfoList"));
  EXPECT_GE(models.size(), 2u);
  const std::vector<std::string> positional = {
      "strLongModelName", "strMIBModelName", "strFolderName", "dMaxWidth", "nHeadNum", "nHeadPositionIndex",
      "nDefaultInkIndex", "bCutFeature", "nHeaterFeature", "nHeadHeightMask", "strStaticStatus",
      "strStaticExtraStatus", "strActiveStatus", "strPPDFile", "dCropMargin_mm", "dCropSize_mm", "dPageSpace_mm",
      "dHWLeftMargin_mm", "dHWRightMargin_mm", "dHWTopMargin_mm", "dHWBottomMargin_mm"};
  for (pugi::xml_node model : models) {
    const std::vector<std::string> names = ElementNames(model);
    // This must stay an ASSERT: the comparison below reads the first 21 names and would run past
    // the end of a shorter list.
    ASSERT_GE(names.size(), 52u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 21), positional);
    EXPECT_EQ(names.back(), "bHalfCutFeature");
    EXPECT_FALSE(model.child("nMinimumHalfCutForce"));
    EXPECT_FALSE(model.child("nMaximumHalfCutForce"));
    for (const char* array : {"nHeadPositionIndex", "nDefaultInkIndex"}) {
      const std::vector<std::string> values = ElementNames(model.child(array));
      ASSERT_EQ(values.size(), 24u);
      // Slot names must count up from zero without gaps, from value0 to value23.
      for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], "value" + std::to_string(i));
    }
    EXPECT_STREQ(model.child_value("strBMPFileName"), "Duravix v3.bmp");
  }
}

TEST_P(DeviceDescription, InksConfigurationsResolutionsAndModes) {
  const std::set<int> inks = Indexes("aInkInfoList", "nInkIndex");
  std::set<std::string> shortNames;
  for (pugi::xml_node ink : Elements(root_.child("aInkInfoList"))) shortNames.insert(ink.child_value("strShortInkName"));
  for (const char* colour : {"C", "M", "Y", "K"}) EXPECT_EQ(shortNames.count(colour), 1u) << colour;
  // Variants with 7k in their name need two further inks. SeparationsResolve uses the same name
  // test to demand a six-channel separation.
  if (GetParam().find("7k") != std::string::npos) {
    EXPECT_EQ(shortNames.count("Lc"), 1u);
    EXPECT_EQ(shortNames.count("Lm"), 1u);
  }
  const std::set<int> volumes = Indexes("aInkVolumeInfoList", "nInkVolumeIndex");

  EXPECT_GE(Indexes("aInkConfigInfoList", "nInkConfigIndex").size(), 3u);
  for (pugi::xml_node config : Elements(root_.child("aInkConfigInfoList"))) {
    const std::vector<int> slots = IntListOf(config, "nInkIndexList");
    EXPECT_EQ(slots.size(), 24u);
    // A slot holding -1 names no ink and is accepted; any other value must be the nInkIndex of a
    // listed ink. The same rule holds for the models' default inks and for the modes below.
    for (int ink : slots) EXPECT_TRUE(ink == -1 || inks.count(ink)) << "ink config names ink " << ink;
    EXPECT_NE(std::string(config.child_value("strFolderName")), "");
  }
  for (pugi::xml_node model : Elements(root_.child("aModelInfoList"))) {
    for (int ink : IntListOf(model, "nDefaultInkIndex")) EXPECT_TRUE(ink == -1 || inks.count(ink)) << ink;
  }
  EXPECT_GE(Indexes("aResolutionInfoList", "nResolutionIndex").size(), 4u);
  EXPECT_GE(Indexes("aModeInfoList", "nModeIndex").size(), 6u);
  for (pugi::xml_node mode : Elements(root_.child("aModeInfoList"))) {
    const std::vector<int> slots = IntListOf(mode, "nInkIndexList");
    EXPECT_EQ(slots.size(), 24u);
    for (int ink : slots) EXPECT_TRUE(ink == -1 || inks.count(ink)) << "mode names ink " << ink;
    EXPECT_EQ(volumes.count(IntOf(mode, "nInkVolumeIndex")), 1u);
    EXPECT_GT(IntOf(mode, "nPassesPerLine"), 0);
    EXPECT_TRUE(mode.child("aUVLampPowerList"));
    // The list element must be present yet have no entries. The line above is needed as well,
    // since a missing list could otherwise pass for an empty one.
    EXPECT_TRUE(Elements(mode.child("aUVLampPowerList")).empty()) << "lamps at full power";
  }
}

TEST_P(DeviceDescription, SeparationsResolve) {
  const std::set<int> inks = Indexes("aInkInfoList", "nInkIndex");
  const std::set<int> charts = Indexes("aPrintChartFileInfoSetList", "nIndex");
  std::set<size_t> channelCounts;
  // The result is dropped on purpose: the call is made for the uniqueness check inside Indexes.
  Indexes("aSeparationInfoList", "nSeparationIndex");
  for (pugi::xml_node separation : Elements(root_.child("aSeparationInfoList"))) {
    const std::vector<int> inputs = IntListOf(separation, "anInputChannelInkIndexList");
    channelCounts.insert(inputs.size());
    for (int ink : inputs) EXPECT_EQ(inks.count(ink), 1u) << "input channel ink " << ink;
    EXPECT_EQ(charts.count(IntOf(separation, "nPrintChartFileInfoIndex")), 1u);
    const std::vector<pugi::xml_node> tables = Elements(separation.child("aSeparationTableList"));
    // The stored channel count must agree with the number of tables that follow, so adding or
    // removing a table means changing nOutputChannel too.
    EXPECT_EQ(static_cast<size_t>(IntOf(separation, "nOutputChannel")), tables.size());
    for (pugi::xml_node table : tables) {
      EXPECT_STREQ(table.name(), "SeparationTable");
      const int type = IntOf(table, "eType");
      EXPECT_TRUE(type == 0 || type == 3) << type;
      EXPECT_TRUE(table.child("usOutputTable"));
      // child_value gives an empty string for a missing child as well as for an empty one, so the
      // line above checks that the element exists.
      EXPECT_STREQ(table.child_value("usOutputTable"), "");
      EXPECT_EQ(inks.count(IntOf(table, "nInkIndex")), 1u);
      // With four input channels the highest accepted nInputChannelNum is 3.
      EXPECT_LT(IntOf(table, "nInputChannelNum"), static_cast<int>(inputs.size()));
    }
  }
  EXPECT_EQ(channelCounts.count(4), 1u) << "a CMYK separation";
  // A six-channel separation is required for the 7k variants and forbidden for the others, since
  // the expected count is 1 or 0 according to the name.
  EXPECT_EQ(channelCounts.count(6), GetParam().find("7k") != std::string::npos ? 1u : 0u) << "six channels";
}

TEST_P(DeviceDescription, CommandSetHoldsNineEscapedCommands) {
  const std::vector<std::string> names = {"strInitialize", "strPrintHeader", "strPrintTailer",
                                          "strCutHeader",  "strCutTailer",   "strPageFeed",
                                          "strPageRewind", "strSheetCut",    "strCancel"};
  pugi::xml_node commands = root_.child("commandSet");
  EXPECT_EQ(ElementNames(commands), names);
  // Printable ASCII other than " & ' < > \ as it is; every other byte as \xHH.
  const std::regex escaped(R"((?:[ !#-%(-;=?-\[\]-~]|\\x[0-9A-F]{2})+)");
  bool escapeByte = false;
  for (pugi::xml_node command : Elements(commands)) {
    const std::string text = command.child_value();
    EXPECT_TRUE(std::regex_match(text, escaped)) << command.name() << ": " << text;
    // The search is for the four characters \x1B as written in the XML, not for the ESC byte
    // itself. One command containing them is enough.
    escapeByte = escapeByte || text.find("\\x1B") != std::string::npos;
  }
  EXPECT_TRUE(escapeByte) << "escape sequences start with ESC";
}

TEST_P(DeviceDescription, MediaAreNamedInThirteenLanguages) {
  const std::vector<pugi::xml_node> media = Elements(root_.child("aMediaInfoList"));
  EXPECT_GE(media.size(), 20u);
  // Each of these languages must be written in its own script: Chinese in Han characters, Japanese
  // in kana or Han, Korean in Hangul, Russian in Cyrillic, Arabic in Arabic letters.
  const auto inRange = [](const std::string& text, uint32_t low, uint32_t high) {
    // One code point inside the range, both ends included, is enough, so a name may mix in Latin
    // letters or digits. An empty name gives false.
    for (uint32_t point : CodePoints(text)) {
      if (point >= low && point <= high) return true;
    }
    return false;
  };
  std::set<std::string> english;
  for (pugi::xml_node medium : media) {
    pugi::xml_node name = medium.child("strMediaName");
    for (const std::string& language : LanguageNames()) {
      EXPECT_NE(std::string(name.child_value(language.c_str())), "") << language;
    }
    const std::string en = name.child_value("English");
    // The English name serves as the medium's key: PermissionSetsResolve expects profile names to
    // start with it, and the last test looks media up by it. Two media with the same name could
    // not be told apart there.
    EXPECT_TRUE(english.insert(en).second) << "medium named twice: " << en;
    EXPECT_TRUE(inRange(name.child_value("Chinese_Simplified"), 0x4E00, 0x9FFF)) << en;
    EXPECT_TRUE(inRange(name.child_value("Chinese_Traditional"), 0x4E00, 0x9FFF)) << en;
    // The first range spans hiragana and katakana together. The second accepts names written
    // wholly in Han characters.
    EXPECT_TRUE(inRange(name.child_value("Japanese"), 0x3040, 0x30FF) || inRange(name.child_value("Japanese"), 0x4E00, 0x9FFF)) << en;
    EXPECT_TRUE(inRange(name.child_value("Korean"), 0xAC00, 0xD7AF)) << en;
    EXPECT_TRUE(inRange(name.child_value("Russian"), 0x0400, 0x04FF)) << en;
    EXPECT_TRUE(inRange(name.child_value("Arabic"), 0x0600, 0x06FF)) << en;
    // The localized strings test requires the language elements here; this line requires that they
    // hold no text.
    for (pugi::xml_node language : Elements(medium.child("strBaseMediaName"))) EXPECT_STREQ(language.child_value(), "");
  }
}

TEST_P(DeviceDescription, MediaInfoHasTheDeliveredShape) {
  const size_t models = Elements(root_.child("aModelInfoList")).size();
  const std::vector<std::string> positional = {
      "strMediaName", "strBaseMediaName", "aPermissionSetList", "aQualityInfoList", "nDefaultLevel", "nDryTime",
      "nVacuumPower", "eHeadHeight", "aflFeedCalibration", "nPreHeater", "nPrintHeater", "nDryHeater", "nCutCount",
      "nCutVelocity", "nCutForce", "flCutOffset", "TimeStamp"};
  for (pugi::xml_node medium : Elements(root_.child("aMediaInfoList"))) {
    const std::vector<std::string> names = ElementNames(medium);
    ASSERT_GE(names.size(), positional.size());
    // The 17 is the length of the positional list and must change with it. Further elements may
    // follow these, though the next check rules out nHalfCutForce.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 17), positional);
    EXPECT_FALSE(medium.child("nHalfCutForce"));
    EXPECT_EQ(Elements(medium.child("aflFeedCalibration")).size(), models) << "one feed calibration per model";
    // The extra parentheses around the expected vector keep the preprocessor from taking the
    // commas inside the braces as separators of macro arguments.
    EXPECT_EQ(ElementNames(medium.child("TimeStamp")),
              (std::vector<std::string>{"year", "month", "day", "hour", "minute", "second", "ms"}));
  }
}

TEST_P(DeviceDescription, PermissionSetsResolve) {
  const std::set<int> configs = Indexes("aInkConfigInfoList", "nInkConfigIndex");
  const std::set<int> resolutions = Indexes("aResolutionInfoList", "nResolutionIndex");
  const std::set<int> modes = Indexes("aModeInfoList", "nModeIndex");
  const std::set<int> vcontrols = Indexes("aVControlPointList", "nVControlIndex");
  const std::set<int> patterns = Indexes("aPatternInfoList", "nFMPatternIndex");
  // Number of input channels for each separation index. It sets how many calibration records, and
  // for some screens how many angles, a permission set must carry.
  std::map<int, size_t> channels;
  for (pugi::xml_node separation : Elements(root_.child("aSeparationInfoList"))) {
    channels[IntOf(separation, "nSeparationIndex")] = IntListOf(separation, "anInputChannelInkIndexList").size();
  }
  std::map<int, std::string> configFolders;
  for (pugi::xml_node config : Elements(root_.child("aInkConfigInfoList"))) {
    configFolders[IntOf(config, "nInkConfigIndex")] = config.child_value("strFolderName");
  }
  // The family folder comes from the first model only and forms part of every profile path built
  // below.
  const std::string family = root_.child("aModelInfoList").first_child().child_value("strFolderName");

  int profiles = 0;
  for (pugi::xml_node medium : Elements(root_.child("aMediaInfoList"))) {
    const std::string name = medium.child("strMediaName").child_value("English");
    const std::vector<pugi::xml_node> sets = Elements(medium.child("aPermissionSetList"));
    EXPECT_GE(sets.size(), 10u) << name;
    // Declared inside the loop over media, so a permission index must be unique within its medium
    // but may occur again in another.
    std::set<int> indexes;
    for (pugi::xml_node set : sets) {
      SCOPED_TRACE(name + ", permission set " + set.child_value("nPermissionIndex"));
      EXPECT_TRUE(indexes.insert(IntOf(set, "nPermissionIndex")).second);
      const std::vector<int> setConfigs = IntListOf(set, "anInkConfigIndexList");
      // An empty list has to stop the test here, because setConfigs[0] is read further down to
      // find the profile's folder.
      ASSERT_FALSE(setConfigs.empty());
      for (int config : setConfigs) EXPECT_EQ(configs.count(config), 1u);
      EXPECT_EQ(resolutions.count(IntOf(set, "nResolutionIndex")), 1u);
      EXPECT_EQ(modes.count(IntOf(set, "nModeIndex")), 1u);
      EXPECT_EQ(IntOf(set, "eDirection"), 65537);
      for (int v : IntListOf(set, "anVControlIndexList")) EXPECT_EQ(vcontrols.count(v), 1u);
      for (int p : IntListOf(set, "anFMPatternIndexList")) EXPECT_EQ(patterns.count(p), 1u);
      const int separation = IntOf(set, "nSeparationIndex");
      // An unknown separation must end the test: operator[] on the map would quietly insert it
      // with zero channels, and the size checks below would then compare against that zero.
      ASSERT_EQ(channels.count(separation), 1u);
      const std::vector<pugi::xml_node> calibration = Elements(set.child("aCalibrationInfoList"));
      EXPECT_EQ(calibration.size(), channels[separation]) << "one CalibrationInfo per input channel";
      for (pugi::xml_node info : calibration) {
        EXPECT_EQ(ElementNames(info), (std::vector<std::string>{"nOutputLimit", "density", "lab"}));
        EXPECT_EQ(Elements(info.child("density")).size(), 21u);
        const std::vector<pugi::xml_node> lab = Elements(info.child("lab"));
        EXPECT_EQ(lab.size(), 21u);
        for (pugi::xml_node value : lab) EXPECT_EQ(ElementNames(value), (std::vector<std::string>{"l", "a", "b"}));
      }
      const int screen = IntOf(set, "eScreen");
      // The screenOption element must exist exactly when eScreen is 8: both its absence with 8 and
      // its presence with another value fail. When it applies, it holds one angle per input
      // channel.
      EXPECT_EQ(static_cast<bool>(set.child("screenOption")), screen == 8);
      if (screen == 8) {
        EXPECT_EQ(Elements(set.child("screenOption").child("flDegrees")).size(), channels[separation]);
      }
      EXPECT_TRUE(set.child("strNextPermissionIndex"));
      EXPECT_STREQ(set.child_value("strNextPermissionIndex"), "");
      const std::string profile = set.child_value("strPrinterProfile");
      // An empty profile name is allowed and skipped. Named profiles are counted, so that the
      // check after the loops fails if no set names one.
      if (!profile.empty()) {
        ++profiles;
        // The path uses the folder of the set's first ink configuration. A set that lists several
        // configurations therefore needs its profile in that one folder only.
        const fs::path file = ResourcesDir() / "payload" / "Profiles" / fs::u8path(family) /
                              fs::u8path(configFolders[setConfigs[0]]) / fs::u8path(profile);
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        // The added space ends the medium's name: medium Film accepts "Film 600x900" but not
        // "Films 600x900".
        EXPECT_EQ(profile.rfind(name + " ", 0), 0u) << "a profile of the medium itself: " << profile;
      }
    }
  }
  EXPECT_GT(profiles, 0) << "permission sets name the package's colour profiles";
}

TEST_P(DeviceDescription, QualityLevelsNameExistingPermissionSets) {
  for (pugi::xml_node medium : Elements(root_.child("aMediaInfoList"))) {
    // Collected anew for each medium, so a quality level can refer only to permission sets of its
    // own medium.
    std::set<int> permissions;
    for (pugi::xml_node set : Elements(medium.child("aPermissionSetList"))) permissions.insert(IntOf(set, "nPermissionIndex"));
    std::set<int> levels;
    const std::vector<pugi::xml_node> qualities = Elements(medium.child("aQualityInfoList"));
    EXPECT_FALSE(qualities.empty());
    for (pugi::xml_node quality : qualities) {
      EXPECT_TRUE(levels.insert(IntOf(quality, "nQualityLevel")).second);
      const std::vector<int> listed = IntListOf(quality, "anPermissionIndexList");
      EXPECT_FALSE(listed.empty());
      for (int index : listed) EXPECT_EQ(permissions.count(index), 1u) << "level names permission set " << index;
    }
    // The default must equal one of the nQualityLevel values gathered above; it is not a position
    // in the list.
    EXPECT_EQ(levels.count(IntOf(medium, "nDefaultLevel")), 1u) << "default level exists";
  }
}

TEST_P(DeviceDescription, InkVolumesPrintChartsAndFirmwareAddresses) {
  // Accepts one volume or exactly three, each with two decimals: 7.00 and 7.00,14.00,21.00 pass,
  // while 7.00,14.00 and 7.0 fail.
  const std::regex volume(R"([0-9]+\.[0-9]{2}(,[0-9]+\.[0-9]{2},[0-9]+\.[0-9]{2})?)");
  const std::vector<pugi::xml_node> volumes = Elements(root_.child("aInkVolumeInfoList"));
  EXPECT_FALSE(volumes.empty());
  for (pugi::xml_node info : volumes) {
    const std::vector<pugi::xml_node> entries = Elements(info.child("astrInkVolumeList"));
    EXPECT_TRUE(entries.size() == 5 || entries.size() == 6) << entries.size();
    for (pugi::xml_node entry : entries) {
      EXPECT_STREQ(entry.name(), "strInkVolume_pl");
      EXPECT_TRUE(std::regex_match(std::string(entry.child_value()), volume)) << entry.child_value();
    }
  }
  const std::vector<pugi::xml_node> charts = Elements(root_.child("aPrintChartFileInfoSetList"));
  EXPECT_FALSE(charts.empty());
  for (pugi::xml_node chart : charts) {
    EXPECT_EQ(ElementNames(chart), (std::vector<std::string>{"nIndex", "strCalibrationFileName",
                                                             "strInkLimitFileName", "strTestPrintFileName"}));
  }
  for (pugi::xml_node url : Elements(root_.child("strFirmwareDownloadURL"))) {
    EXPECT_EQ(std::string(url.child_value()).rfind("https://", 0), 0u) << url.name();
  }
}

TEST_P(DeviceDescription, RealsHaveExactlyThreeDecimals) {
  // A leading digit and three decimals are required: 0.500 and -1.250 pass, while 0.5, .500 and
  // +0.500 fail.
  const std::regex real(R"(-?[0-9]+\.[0-9]{3})");
  // The whole name must match. dMaxWidth and flCutOffset do, but density and day do not, because a
  // small letter follows the d. Values inside the lists named below are recognised by their parent
  // instead.
  const std::regex realName(R"((d|fl)[A-Z].*|l|a|b|nDeepCutForce)");
  const std::set<std::string> realLists = {"density", "aflFeedCalibration", "flDegrees"};
  int checked = 0;
  // Selects elements without child elements, so a filled list is never read as a number itself. An
  // element with a real's name but no text is selected too and fails the pattern.
  for (const pugi::xpath_node& found : root_.select_nodes("//*[not(*)]")) {
    pugi::xml_node node = found.node();
    const std::string name = node.name();
    const bool isReal = std::regex_match(name, realName) || realLists.count(node.parent().name()) > 0;
    if (!isReal) continue;
    EXPECT_TRUE(std::regex_match(std::string(node.child_value()), real)) << name << ": " << node.child_value();
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

// Runs every test of the fixture once per variant. GoogleTest needs test names that are unique and
// made of letters, digits and underscores, so the variant's name goes through Identifier first.
INSTANTIATE_TEST_SUITE_P(Package, DeviceDescription, testing::ValuesIn(VariantNames()),
                         [](const testing::TestParamInfo<std::string>& p) { return Identifier(p.param); });

// Every profile's medium is a medium, and its resolution a resolution, of each device description
// whose ink configurations use the profile's ink set.
TEST(DeviceDescriptions, ProfilesBelongToTheirDevices) {
  // What one description offers, copied into strings. The XML document is local to the loop below
  // and takes its nodes and text with it at the end of each pass.
  struct Device {
    std::string inkSet;
    std::set<std::string> media;
    std::set<std::string> resolutions;
  };
  std::vector<Device> devices;
  for (const std::string& variant : VariantNames()) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(DeviceFile(variant, ".dsr").c_str()));
    pugi::xml_node root = document.document_element();
    // Only the first ink configuration supplies the ink set, so a profile is matched against this
    // one folder name per device.
    Device device{root.child("aInkConfigInfoList").first_child().child_value("strFolderName"), {}, {}};
    for (pugi::xml_node m : Elements(root.child("aMediaInfoList"))) {
      device.media.insert(m.child("strMediaName").child_value("English"));
    }
    for (pugi::xml_node r : Elements(root.child("aResolutionInfoList"))) {
      // Both resolutions are cut to whole numbers and joined as in the profile file names: 600.000
      // and 900.000 become 600x900.
      device.resolutions.insert(std::to_string(static_cast<int>(ParseReal(r.child_value("flScanResolution")))) + "x" +
                                std::to_string(static_cast<int>(ParseReal(r.child_value("flFeedResolution")))));
    }
    devices.push_back(device);
  }
  for (const Row& row : RowsWithExtension(".icc")) {
    const fs::path file = fs::u8path(row.file);
    const std::string inkSet = file.parent_path().filename().string();
    const std::string stem = file.stem().string();
    // The split is at the last space, since a medium's name may contain spaces itself: "Kraft
    // Board 600x900" gives "Kraft Board" and "600x900".
    const std::string medium = stem.substr(0, stem.rfind(' '));
    const std::string resolution = stem.substr(stem.rfind(' ') + 1);
    int users = 0;
    for (const Device& device : devices) {
      if (device.inkSet != inkSet) continue;
      // Every device with this ink set must know the medium and the resolution, not just one of
      // them. The count makes a profile whose folder matches no device fail below instead of
      // passing unchecked.
      ++users;
      EXPECT_EQ(device.media.count(medium), 1u) << row.file;
      EXPECT_EQ(device.resolutions.count(resolution), 1u) << row.file;
    }
    EXPECT_GE(users, 1) << row.file;
  }
}

}  // namespace
}  // namespace payloadtest
