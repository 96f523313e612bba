#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "deviceseries/DeviceSeriesModel.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "xmlio/DeviceSeriesIO.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using deviceseries::DeviceSeriesModel;
using deviceseries::MediaInfo;
using testing::FakePlatform;
using testing::ReadFile;
using testing::TemporaryFolder;
using testing::WriteFile;

constexpr int kPackageResource = 133;

// Compares file contents without printing whole documents on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "contents differ: " << actual.size() << " bytes, expected " << expected.size();
}

MediaInfo Medium(const std::vector<std::string>& names, bool visible, int32_t calibrationEntries) {
  MediaInfo medium;
  for (size_t language = 0; language < 13; ++language) medium.strMediaName[language] = names[language % names.size()];
  medium.bVisibleMedia = visible;
  deviceseries::PermissionSet permission;
  permission.nSeparationIndex = 1;
  for (int32_t i = 0; i < calibrationEntries; ++i) permission.aCalibrationInfoList.Append(deviceseries::CalibrationInfo{});
  medium.aPermissionSetList.Append(permission);
  return medium;
}

// The text of a document saved from `model` with `version`.
std::string Document(DeviceSeriesModel& model, const std::string& version) {
  TemporaryFolder folder;
  const std::string path = (folder.path() / "doc.dsr").string();
  xmlio::DeviceSeriesIO2 io(path);
  EXPECT_TRUE(io.Save(model, version)) << io.LastError();
  return ReadFile(path);
}

// A package with four input channels and two media; the user's document has hidden one of them
// and added two of their own, one with six calibration entries.
std::string PackageDocument() {
  DeviceSeriesModel model;
  deviceseries::SeparationInfo separation;
  separation.nSeparationIndex = 1;
  for (int32_t ink = 0; ink < 4; ++ink) separation.anInputChannelInkIndexList.Append(ink);
  model.aSeparationInfoList.Append(separation);
  model.aMediaInfoList.Append(Medium({"Glossy Vinyl"}, true, 4));
  model.aMediaInfoList.Append(Medium({"Poster Paper"}, true, 4));
  return Document(model, "3.3.1.0");
}

std::string InstalledDocument() {
  DeviceSeriesModel model;
  deviceseries::SeparationInfo separation;
  separation.nSeparationIndex = 1;
  for (int32_t ink = 0; ink < 6; ++ink) separation.anInputChannelInkIndexList.Append(ink);
  model.aSeparationInfoList.Append(separation);
  model.aMediaInfoList.Append(Medium({"Glossy Vinyl"}, false, 6));
  model.aMediaInfoList.Append(Medium({"マイ・キャンバス", "我的画布", "قماشي", "Мой холст"}, true, 6));
  model.aMediaInfoList.Append(Medium({"Shop Window Film"}, false, 3));
  return Document(model, "3.2.0.0");
}

struct Update {
  TemporaryFolder folder;
  FakePlatform platform;
  PayloadWriter writer{platform};
  std::string target = folder.WindowsPath() + "Duravix v3.dsr";
  fs::path local = FakePlatform::Local(target);
  fs::path temporary = FakePlatform::Local(target + ".tmp");
  fs::path output = FakePlatform::Local(target + ".out");
  std::string installed = InstalledDocument();

  Update() {
    platform.resources[kPackageResource] = PackageDocument();
    WriteFile(local, installed);
  }
  bool Run() { return UpdateDeviceDescription(platform, writer, target, kPackageResource); }
  std::string TemporaryLine() const {
    return "[01] " + target + ".tmp ( " + std::to_string(PackageDocument().size()) + " Bytes ) successfly updated!\r\n";
  }
  // The error line numbered `number` that names the installed description.
  std::string ErrorLine(int number, const std::string& what) const {
    return "[0" + std::to_string(number) + "] " + target + " error: " + what + "\r\n";
  }
};

TEST(UpdateDeviceDescription, KeepsTheUsersMediaAndTheirVisibility) {
  Update u;
  EXPECT_TRUE(u.Run());
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine()));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));

  DeviceSeriesModel merged;
  xmlio::DeviceSeriesIO2 io(u.local.string());
  ASSERT_TRUE(io.Read(merged)) << io.LastError();
  EXPECT_EQ(xmlio::FormatVersionNumber(io.GetVersionNumber()), "3.3.1.0");
  ASSERT_EQ(merged.aMediaInfoList.GetSize(), 4);
  const auto& media = merged.aMediaInfoList;
  EXPECT_EQ(media[0].strMediaName[0], "Glossy Vinyl");
  EXPECT_FALSE(media[0].bVisibleMedia) << "hidden by the user";
  EXPECT_TRUE(media[1].bVisibleMedia);
  EXPECT_EQ(media[2].strMediaName[0], "マイ・キャンバス");
  EXPECT_EQ(media[2].strMediaName[1], "我的画布");
  EXPECT_EQ(media[2].strMediaName[2], "قماشي");
  EXPECT_EQ(media[2].strMediaName[3], "Мой холст");
  EXPECT_EQ(media[3].strMediaName[0], "Shop Window Film");
  EXPECT_FALSE(media[3].bVisibleMedia);
  // Calibration follows the package's four input channels; shorter lists stay.
  EXPECT_EQ(media[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_EQ(media[2].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_EQ(media[3].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 3);
}

TEST(UpdateDeviceDescription, OverwritesLeftoversOfAnEarlierRun) {
  Update u;
  WriteFile(u.temporary, "old temporary");
  WriteFile(u.output, "old output");
  u.Run();
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  EXPECT_FALSE(SameBytes(ReadFile(u.local), u.installed));
}

TEST(UpdateDeviceDescription, InstalledFileThatIsNotADocumentGetsThePackage) {
  Update u;
  WriteFile(u.local, std::string(2048, 'x'));
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), PackageDocument()));
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(::testing::StartsWith("[01] " + u.target + " (")));
}

TEST(UpdateDeviceDescription, InstalledDocumentThatDoesNotReadIsLeftAlone) {
  Update u;
  std::string broken = u.installed;
  broken.replace(broken.find("<aModelInfoList/>"), std::string("<aModelInfoList/>").size(), "");
  WriteFile(u.local, broken);
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), broken));
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.ErrorLine(1, kInstalledUnreadableText)));
  EXPECT_FALSE(fs::exists(u.temporary));
}

TEST(UpdateDeviceDescription, FailedMergedWriteKeepsTheInstalledFile) {
  Update u;
  u.platform.failingWrites.insert(u.target + ".out");
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine(), u.ErrorLine(2, kMergedNotSavedText)));
}

TEST(UpdateDeviceDescription, UnreadablePackageCopyIsRemovedAndReported) {
  Update u;
  u.platform.resources[kPackageResource] = std::string(2048, 'p');
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  ASSERT_EQ(u.platform.lines.size(), 2u);
  EXPECT_EQ(u.platform.lines[1], u.ErrorLine(2, kPackageUnreadableText));
}

TEST(UpdateDeviceDescription, FailedFinalMoveLeavesTheMergedOutputBesideTheTarget) {
  Update u;
  u.platform.failingMoves.insert(u.target);
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine(), u.ErrorLine(2, kMergedNotPlacedText)));
  EXPECT_FALSE(fs::exists(u.temporary));
  DeviceSeriesModel merged;
  xmlio::DeviceSeriesIO2 io(u.output.string());
  ASSERT_TRUE(io.Read(merged));
  EXPECT_EQ(merged.aMediaInfoList.GetSize(), 4);
}

}  // namespace
}  // namespace installer
