/*
 * Builds small device description models in memory and turns them into document text by saving
 * them through DeviceSeriesIO2 and reading the file back. The three ready-made documents differ in
 * version, channel count and media. Each is built once, on first use, and callers get a copy of
 * the cached string.
 */
#include "DescriptionFixture.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "xmlio/DeviceSeriesIO.h"

namespace installer::test {

using deviceseries::DeviceSeriesModel;

deviceseries::MediaInfo Medium(const std::vector<std::string>& names, bool visible, int32_t calibrationEntries) {
  deviceseries::MediaInfo medium;
  // Names repeat by remainder: with four names, language 4 gets the first one again, and so does
  // language 12. `names` must not be empty, since the remainder would then divide by zero.
  for (size_t language = 0; language < 13; ++language) medium.strMediaName[language] = names[language % names.size()];
  medium.bVisibleMedia = visible;
  deviceseries::PermissionSet permission;
  permission.nSeparationIndex = 1;
  for (int32_t i = 0; i < calibrationEntries; ++i) permission.aCalibrationInfoList.Append(deviceseries::CalibrationInfo{});
  medium.aPermissionSetList.Append(permission);
  return medium;
}

std::string Document(DeviceSeriesModel& model, const std::string& version) {
  testsupport::TempFolder folder;
  xmlio::DeviceSeriesIO2 io(folder.Path("doc.dsr"));
  // A failed save is recorded as a test failure but does not stop the function; the read below
  // still runs, and must do so before `folder` goes out of scope.
  EXPECT_TRUE(io.Save(model, version)) << io.LastError();
  return testsupport::ReadFile(folder.Path("doc.dsr"));
}

namespace {
// A model holding one separation, index 1, with `inks` input channels.
DeviceSeriesModel WithSeparation(int32_t inks) {
  DeviceSeriesModel model;
  deviceseries::SeparationInfo separation;
  separation.nSeparationIndex = 1;
  for (int32_t ink = 0; ink < inks; ++ink) separation.anInputChannelInkIndexList.Append(ink);
  model.aSeparationInfoList.Append(separation);
  return model;
}

std::string BuildPackageDocument() {
  DeviceSeriesModel model = WithSeparation(4);
  model.aMediaInfoList.Append(Medium({"Glossy Vinyl"}, true, 4));
  model.aMediaInfoList.Append(Medium({"Poster Paper"}, true, 4));
  return Document(model, "3.3.1.0");
}
}  // namespace

std::string PackageDocument() {
  // Saving goes through the real disk with a flush; the documents never change, so once is enough.
  static const std::string document = BuildPackageDocument();
  return document;
}

namespace {
std::string BuildInstalledDocument() {
  DeviceSeriesModel model = WithSeparation(6);
  // Has the name of a medium in the package document but is hidden, and its six entries exceed the
  // package's four channels, so a merge has both a setting to keep and a list to shorten.
  model.aMediaInfoList.Append(Medium({"Glossy Vinyl"}, false, 6));
  model.aMediaInfoList.Append(Medium({"マイ・キャンバス", "我的画布", "قماشي", "Мой холст"}, true, 6));
  model.aMediaInfoList.Append(Medium({"Shop Window Film"}, false, 3));
  return Document(model, "3.2.0.0");
}
}  // namespace

std::string InstalledDocument() {
  static const std::string document = BuildInstalledDocument();
  return document;
}

namespace {
std::string BuildOtherPackageDocument() {
  DeviceSeriesModel model = WithSeparation(4);
  for (int medium = 0; medium < 20; ++medium) {
    model.aMediaInfoList.Append(Medium({"Other Package Medium " + std::to_string(medium)}, true, 4));
  }
  return Document(model, "3.3.0.0");
}
}  // namespace

std::string OtherPackageDocument() {
  static const std::string document = BuildOtherPackageDocument();
  return document;
}

}  // namespace installer::test
