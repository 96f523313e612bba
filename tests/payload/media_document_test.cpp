// The five media documents: XML that lists, for every medium of the device description and in the
// same order, its names and settings and the colour profiles its permission sets name.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Loads a variant's `.rmt` document and its `.dsr` description and walks them side by side, with
// the description as the reference. The root attributes come first, then the media, paired by
// position. For each medium the expected profile list is rebuilt from the permission sets and
// compared with the listed one. The parameter is a name from VariantNames(), which picks both
// files and is also the expected series name.
class MediaDocument : public testing::TestWithParam<std::string> {};

TEST_P(MediaDocument, AgreesWithTheDeviceDescription) {
  pugi::xml_document media;
  const pugi::xml_parse_result parsed = media.load_file(DeviceFile(GetParam(), ".rmt").c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  // Parsing does not prove the exact declaration, so the text itself is read. With start position
  // 0, rfind can match at the very beginning and nowhere else, so anything before the declaration
  // fails.
  EXPECT_EQ(ReadFile(DeviceFile(GetParam(), ".rmt")).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  pugi::xml_document device;
  ASSERT_TRUE(device.load_file(DeviceFile(GetParam(), ".dsr").c_str()));

  pugi::xml_node table = media.document_element();
  EXPECT_STREQ(table.name(), "MediaResourceTable");
  EXPECT_STREQ(table.attribute("strVersion").value(), "3.3.1.0");
  EXPECT_EQ(table.attribute("strDeviceSeries").value(), GetParam());
  pugi::xml_node root = device.document_element();
  EXPECT_STREQ(table.attribute("strInkSet").value(),
               root.child("aInkConfigInfoList").first_child().child_value("strFolderName"));

  const std::vector<pugi::xml_node> entries = Elements(table);
  const std::vector<pugi::xml_node> infos = Elements(root.child("aMediaInfoList"));
  // Fatal on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(entries.size(), infos.size());
  EXPECT_EQ(ParseInt(table.attribute("nMediaCount").value()), static_cast<int>(infos.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    pugi::xml_node entry = entries[i];
    pugi::xml_node info = infos[i];
    SCOPED_TRACE(info.child("strMediaName").child_value("English"));
    EXPECT_STREQ(entry.name(), "Media");
    EXPECT_EQ(ParseInt(entry.attribute("nIndex").value()), static_cast<int>(i));
    for (const std::string& language : LanguageNames()) {
      EXPECT_STREQ(entry.child("strMediaName").child_value(language.c_str()),
                   info.child("strMediaName").child_value(language.c_str()));
    }
    for (const char* setting : {"nDefaultLevel", "nDryTime", "nVacuumPower", "eHeadHeight", "nPreHeater",
                                "nPrintHeater", "nDryHeater", "nInputRoute", "nMediaAttribute"}) {
      EXPECT_EQ(IntOf(entry, setting), IntOf(info, setting)) << setting;
    }
    const std::string kind = entry.child_value("strMediaKind");
    EXPECT_TRUE(kind == "Roll" || kind == "Rigid");
    // Comparing two truth values checks both directions: a Roll with input route 1 fails, and so
    // does a Rigid with any other route.
    EXPECT_EQ(kind == "Rigid", IntOf(info, "nInputRoute") == 1);
    EXPECT_GT(ParseReal(entry.child_value("flThickness_mm")), 0.0);
    const std::vector<pugi::xml_node> sets = Elements(info.child("aPermissionSetList"));
    EXPECT_EQ(IntOf(entry, "nPermissionSetCount"), static_cast<int>(sets.size()));
    std::vector<std::string> profiles;
    for (pugi::xml_node set : sets) {
      const std::string profile = set.child_value("strPrinterProfile");
      // Keeps the order of first appearance, which a sorted set would lose: sets naming A, B,
      // nothing and A again give A, B.
      if (!profile.empty() && std::find(profiles.begin(), profiles.end(), profile) == profiles.end()) {
        profiles.push_back(profile);
      }
    }
    std::vector<std::string> listed;
    for (pugi::xml_node profile : Elements(entry.child("aProfileList"))) listed.emplace_back(profile.child_value());
    // Vector equality also covers order and repeats, so a profile listed twice fails.
    EXPECT_EQ(listed, profiles);
  }
}

INSTANTIATE_TEST_SUITE_P(Package, MediaDocument, testing::ValuesIn(VariantNames()),
                         [](const testing::TestParamInfo<std::string>& p) { return Identifier(p.param); });

}  // namespace
}  // namespace payloadtest
