// The colour profiles agree with the device descriptions that name them: every permission set's
// profile lies where the RIP looks for it, has one channel per input channel of the set's
// separation, never takes more total ink than the set's nInkLimit, leaves paper white unprinted and
// names the Microsoft platform, as dsrtool's profile checks (dsrprofiles) judge them.
#include <gtest/gtest.h>

#include <set>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/PayloadFiles.h"
#include "tools/dsrtool/ProfileCheck.h"

namespace payloadtest {
namespace {

class ProfileConsistency : public testing::TestWithParam<std::string> {};

TEST_P(ProfileConsistency, EveryPermissionSetsProfilePassesTheProfileCheck) {
  const fs::path description = DeviceFile(GetParam(), ".dsr");
  deviceseries::DeviceSeriesModel model;
  xmlio::DeviceSeriesIO2 io(description.u8string());
  ASSERT_TRUE(io.Read(model)) << io.LastError();

  int named = 0;
  for (const deviceseries::MediaInfo& media : model.aMediaInfoList) {
    for (const deviceseries::PermissionSet& set : media.aPermissionSetList) named += !set.strPrinterProfile.empty();
  }
  // Not a vacuous pass: the four-channel sets at profiled resolutions name profiles.
  EXPECT_GT(named, 0);

  for (const dsrprofiles::PermissionSetFinding& found :
       dsrprofiles::CheckDescriptionProfiles(model, ResourcesDir() / "payload" / "Profiles")) {
    const deviceseries::MediaInfo& media = model.aMediaInfoList[found.media];
    ADD_FAILURE() << media.strMediaName[0] << ", permission set "
                  << media.aPermissionSetList[found.permissionSet].nPermissionIndex << ": " << found.finding.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Payload, ProfileConsistency, testing::ValuesIn(VariantNames()),
                         [](const testing::TestParamInfo<std::string>& variant) { return Identifier(variant.param); });

// Every profile of the package is named by some permission set, so the check above covers all fifty.
TEST(ProfileConsistencyCoverage, EveryProfileIsNamedByAPermissionSet) {
  std::set<fs::path> named;
  for (const std::string& variant : VariantNames()) {
    deviceseries::DeviceSeriesModel model;
    xmlio::DeviceSeriesIO2 io(DeviceFile(variant, ".dsr").u8string());
    ASSERT_TRUE(io.Read(model)) << io.LastError();
    for (const deviceseries::MediaInfo& media : model.aMediaInfoList) {
      for (const deviceseries::PermissionSet& set : media.aPermissionSetList) {
        if (set.strPrinterProfile.empty()) continue;
        for (const deviceseries::InkConfigInfo& config : model.aInkConfigInfoList) {
          if (config.nInkConfigIndex != set.anInkConfigIndexList[0]) continue;
          named.insert(fs::u8path(config.strFolderName) / fs::u8path(set.strPrinterProfile));
          break;
        }
      }
    }
  }
  for (const Row& row : RowsWithExtension(".icc")) {
    const fs::path file = fs::u8path(row.file);
    EXPECT_EQ(named.count(file.parent_path().filename() / file.filename()), 1u) << row.file;
  }
}

}  // namespace
}  // namespace payloadtest
