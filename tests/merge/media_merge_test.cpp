/*
 * Tests how the media a user has installed are carried into a new package, first stage by stage
 * and then as a whole. Small builders make media, permission sets and separations whose values
 * show where they came from, and tables of cases run them through CarryOverMedia and
 * TrimCalibration. A plain linear carry-over serves as the reference for randomly built lists, and
 * SeparationIndex is likewise held against a linear search. The last tests run
 * MergeInstalledMedia, which appends media before it trims them, and read back its report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "deviceseries/MediaMerge.h"

namespace deviceseries {
namespace {

// A medium named `english` in the first ten languages and `russian` in the last three.
MediaInfo Medium(const std::string& english, bool visible, const std::string& russian = "ru") {
  MediaInfo medium;
  // Languages 0 to 9 decide whether two media are the same, so the Russian text in 10 to 12 can
  // differ without breaking a match.
  for (size_t language = 0; language < 13; ++language) medium.strMediaName[language] = language < 10 ? english : russian;
  medium.bVisibleMedia = visible;
  // A fixed dry time lets a test tell the package's record from a user's record that sets another
  // value, such as 99.
  medium.nDryTime = 7;
  return medium;
}

PermissionSet Permission(int32_t separation, int32_t calibrationEntries) {
  PermissionSet permission;
  permission.nSeparationIndex = separation;
  for (int32_t i = 0; i < calibrationEntries; ++i) {
    CalibrationInfo entry{};
    // Each entry stores its own position, so after trimming a test can see which entries are left
    // and not just how many. With calibrationEntries 0 the list stays empty.
    entry.nOutputLimit = i;
    permission.aCalibrationInfoList.Append(entry);
  }
  return permission;
}

SeparationInfo Separation(int32_t index, int32_t channels) {
  SeparationInfo separation;
  separation.nSeparationIndex = index;
  for (int32_t i = 0; i < channels; ++i) separation.anInputChannelInkIndexList.Append(i);
  return separation;
}

struct Entry {
  std::string english;
  bool visible;
};

std::vector<Entry> Media(const DeviceSeriesModel& model) {
  std::vector<Entry> media;
  for (const MediaInfo& medium : model.aMediaInfoList) media.push_back({medium.strMediaName[0], medium.bVisibleMedia});
  return media;
}


TEST(CarryOverMedia, CarriesVisibilityAndAppendsWhatThePackageLacks) {
  // CarryOverMedia changes the package list in place. The expected list is that list afterwards,
  // with the package's own media first and the appended ones behind them in installed order.
  struct Case {
    const char* name;
    std::vector<MediaInfo> installed;
    std::vector<MediaInfo> package;
    std::vector<Entry> expected;
  };
  const std::vector<Case> cases = {
      {"same in the ten compared languages, other Russian name: only visibility carried",
       {Medium("Vinyl", false, "Винил")},
       {Medium("Vinyl", true, "Виниловая плёнка")},
       {{"Vinyl", false}}},
      {"English differing only in case is another medium",
       {Medium("vinyl", false)},
       {Medium("Vinyl", true)},
       {{"Vinyl", true}, {"vinyl", false}}},
      {"no installed media", {}, {Medium("Vinyl", true)}, {{"Vinyl", true}}},
      {"no package media: every installed medium in order",
       {Medium("A", true), Medium("B", false), Medium("C", true)},
       {},
       {{"A", true}, {"B", false}, {"C", true}}},
      {"two identical installed media the package lacks are both appended",
       {Medium("Mine", true), Medium("Mine", false)},
       {Medium("Vinyl", true)},
       {{"Vinyl", true}, {"Mine", true}, {"Mine", false}}},
      {"several installed media matching one package medium: the last visibility wins",
       {Medium("Vinyl", false), Medium("Vinyl", true), Medium("Vinyl", false)},
       {Medium("Vinyl", true)},
       {{"Vinyl", false}}},
      {"the first matching package medium takes the visibility",
       {Medium("Vinyl", false)},
       {Medium("Vinyl", true), Medium("Vinyl", true)},
       {{"Vinyl", false}, {"Vinyl", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSeriesModel installed, package;
    for (const MediaInfo& medium : c.installed) installed.aMediaInfoList.Append(medium);
    for (const MediaInfo& medium : c.package) package.aMediaInfoList.Append(medium);
    CarryOverMedia(installed, package);
    const std::vector<Entry> media = Media(package);
    ASSERT_EQ(media.size(), c.expected.size());
    for (size_t i = 0; i < media.size(); ++i) {
      EXPECT_EQ(media[i].english, c.expected[i].english) << i;
      EXPECT_EQ(media[i].visible, c.expected[i].visible) << i;
    }
  }
}

// The two media match on the ten compared names but differ in dry time, Russian name and
// permission sets. Only the user's visibility may reach the package's medium, whose dry time stays
// 7 and whose permission sets stay empty.
TEST(CarryOverMedia, PackageDefinitionWinsForEverythingButVisibility) {
  DeviceSeriesModel installed, package;
  MediaInfo user = Medium("Vinyl", false, "Винил");
  user.nDryTime = 99;
  user.aPermissionSetList.Append(Permission(1, 3));
  installed.aMediaInfoList.Append(user);
  package.aMediaInfoList.Append(Medium("Vinyl", true, "Виниловая плёнка"));
  CarryOverMedia(installed, package);
  const MediaInfo& merged = package.aMediaInfoList[0];
  EXPECT_FALSE(merged.bVisibleMedia);
  EXPECT_EQ(merged.nDryTime, 7);
  EXPECT_EQ(merged.strMediaName[10], "Виниловая плёнка");
  EXPECT_EQ(merged.aPermissionSetList.GetSize(), 0);
}

// Changes the installed model after the carry-over, in a nested calibration list and in a name. If
// the appended medium shared storage with its source, it would show 0 entries or the changed name.
TEST(CarryOverMedia, AppendedMediaAreDeepCopies) {
  DeviceSeriesModel installed, package;
  MediaInfo user = Medium("Mine", true);
  user.aPermissionSetList.Append(Permission(1, 2));
  installed.aMediaInfoList.Append(user);
  CarryOverMedia(installed, package);
  installed.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList.RemoveAll();
  installed.aMediaInfoList[0].strMediaName[0] = "changed";
  ASSERT_EQ(package.aMediaInfoList.GetSize(), 1);
  EXPECT_EQ(package.aMediaInfoList[0].strMediaName[0], "Mine");
  EXPECT_EQ(package.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 2);
}

// A calibration list ends up with the smaller of its own length and the input channel count of the
// separation it refers to: 5 entries over 4 channels become 4, while 5 over 6 stay 5. When the
// index has no separation, the list is left as it was.
TEST(TrimCalibration, ShortensToTheSeparationsInputChannels) {
  struct Case {
    const char* name;
    int32_t separation;    // of the permission set
    int32_t channels;      // of separation 1, the only one
    int32_t entries;
    int32_t expected;
  };
  const Case cases[] = {
      {"five entries, four channels", 1, 4, 5, 4},
      {"five entries, six channels", 1, 6, 5, 5},
      {"equal", 1, 4, 4, 4},
      {"no channels", 1, 0, 3, 0},
      {"separation index with no SeparationInfo", 2, 4, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSeriesModel package;
    package.aSeparationInfoList.Append(Separation(1, c.channels));
    MediaInfo medium = Medium("Vinyl", true);
    medium.aPermissionSetList.Append(Permission(c.separation, c.entries));
    package.aMediaInfoList.Append(medium);
    TrimCalibration(package);
    const RecordArray<CalibrationInfo>& list = package.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList;
    ASSERT_EQ(list.GetSize(), c.expected);
    for (int32_t i = 0; i < list.GetSize(); ++i) EXPECT_EQ(list[i].nOutputLimit, i) << "kept from the start";
  }
}

// Two separations share index 1, with 4 and 6 channels. Six entries shrink to 4 if the first
// counts and would stay 6 if the last one did.
TEST(TrimCalibration, UsesTheFirstSeparationOfAnIndex) {
  DeviceSeriesModel package;
  package.aSeparationInfoList.Append(Separation(1, 4));
  package.aSeparationInfoList.Append(Separation(1, 6));
  MediaInfo medium = Medium("Vinyl", true);
  medium.aPermissionSetList.Append(Permission(1, 6));
  package.aMediaInfoList.Append(medium);
  TrimCalibration(package);
  EXPECT_EQ(package.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
}

// The carry-over written as a scan of the package's first media in list order, to hold the indexed
// one against.
void CarryOverByScan(const DeviceSeriesModel& installed, DeviceSeriesModel& package) {
  // Fixed before the loop so that media appended on the way are never matched. Otherwise the
  // second of two identical installed media would match the first one's copy instead of being
  // appended too.
  const int32_t packageMedia = package.aMediaInfoList.GetSize();
  for (const MediaInfo& userMedium : installed.aMediaInfoList) {
    int32_t match = -1;
    for (int32_t i = 0; i < packageMedia && match < 0; ++i) {
      if (SameMediaName(userMedium, package.aMediaInfoList[i])) match = i;
    }
    if (match >= 0) package.aMediaInfoList[match].bVisibleMedia = userMedium.bVisibleMedia;
    else package.aMediaInfoList.Append(userMedium);
  }
}

TEST(CarryOverMedia, AgreesWithAScanInListOrder) {
  // Names from a small alphabet, so that many media share names, prefixes and all but one
  // language; some differ only in an uncompared language, some only in a late compared one.
  std::mt19937 random(7);
  // Builds a medium that has "x" in every language but one, where it gets zero to two equal
  // letters: "", "a", "b", "aa" or "bb". When the odd language is 10, 11 or 12, the medium still
  // matches any other whose ten compared names are all "x".
  const auto name = [&random]() {
    MediaInfo medium;
    const size_t differing = random() % 13;
    for (size_t language = 0; language < 13; ++language) {
      medium.strMediaName[language] = language == differing ? std::string(random() % 3, "ab"[random() % 2]) : "x";
    }
    medium.bVisibleMedia = random() % 2 == 0;
    medium.nDryTime = static_cast<int32_t>(random() % 1000);
    return medium;
  };
  for (int round = 0; round < 20; ++round) {
    DeviceSeriesModel installed, package;
    for (int i = static_cast<int>(random() % 60); i > 0; --i) installed.aMediaInfoList.Append(name());
    for (int i = static_cast<int>(random() % 60); i > 0; --i) package.aMediaInfoList.Append(name());
    DeviceSeriesModel expected = package;
    CarryOverByScan(installed, expected);
    CarryOverMedia(installed, package);
    ASSERT_EQ(package.aMediaInfoList.GetSize(), expected.aMediaInfoList.GetSize()) << round;
    for (int32_t i = 0; i < package.aMediaInfoList.GetSize(); ++i) {
      EXPECT_EQ(package.aMediaInfoList[i].strMediaName, expected.aMediaInfoList[i].strMediaName) << round << " " << i;
      EXPECT_EQ(package.aMediaInfoList[i].bVisibleMedia, expected.aMediaInfoList[i].bVisibleMedia) << round << " " << i;
      EXPECT_EQ(package.aMediaInfoList[i].nDryTime, expected.aMediaInfoList[i].nDryTime) << round << " " << i;
    }
  }
}

// Compares addresses, not contents, since the result must point into the list the index was built
// from. The index numbers repeat and include both ends of the int32_t range, where careless
// arithmetic on keys would overflow.
TEST(SeparationIndex, FindsTheFirstSeparationOfEachIndex) {
  RecordArray<SeparationInfo> separations;
  const int32_t indexes[] = {5, INT_MIN, 5, 0, INT_MAX, -1, 0, 5, INT_MAX};
  for (const int32_t index : indexes) separations.Append(Separation(index, separations.GetSize()));
  const SeparationIndex lookup(separations);
  for (const int32_t index : indexes) {
    const SeparationInfo* found = lookup.Find(index);
    ASSERT_NE(found, nullptr) << index;
    int32_t first = 0;
    while (separations[first].nSeparationIndex != index) ++first;
    EXPECT_EQ(found, &separations[first]) << index;
  }
  for (const int32_t absent : {1, -2, INT_MIN + 1, INT_MAX - 1}) EXPECT_EQ(lookup.Find(absent), nullptr) << absent;
  EXPECT_EQ(SeparationIndex(RecordArray<SeparationInfo>()).Find(0), nullptr);
}

// The user's separation has 6 channels and the package's has 4 under the same index. The appended
// medium must shrink from 6 entries to 4, which needs trimming to run after appending and to go by
// the package's separations. The package's own medium goes from 5 to 4 in the same pass.
TEST(MergeInstalledMedia, TrimsAppendedUserMediaAgainstThePackagesSeparations) {
  DeviceSeriesModel installed, package;
  installed.aSeparationInfoList.Append(Separation(1, 6));
  MediaInfo user = Medium("Mine", false);
  user.aPermissionSetList.Append(Permission(1, 6));
  installed.aMediaInfoList.Append(user);
  package.aSeparationInfoList.Append(Separation(1, 4));
  MediaInfo own = Medium("Vinyl", true);
  own.aPermissionSetList.Append(Permission(1, 5));
  package.aMediaInfoList.Append(own);

  MergeInstalledMedia(installed, package);

  ASSERT_EQ(package.aMediaInfoList.GetSize(), 2);
  EXPECT_EQ(package.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_EQ(package.aMediaInfoList[1].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_FALSE(package.aMediaInfoList[1].bVisibleMedia);
}

// The report lists each step as the merge takes it: the visibility each matched package medium had
// and got, the media appended and where, and every calibration list shortened.
TEST(MergeInstalledMedia, ReportsWhatItDid) {
  // The package has Canvas at 0 and Vinyl at 1. Installed media 0 and 2 both match Vinyl, while 1
  // and 3 match nothing and land at 2 and 3.
  DeviceSeriesModel installed, package;
  installed.aMediaInfoList.Append(Medium("Vinyl", false));
  installed.aMediaInfoList.Append(Medium("Mine", true));
  installed.aMediaInfoList.Append(Medium("Vinyl", true));
  MediaInfo mine = Medium("Also mine", true);
  // Four entries already fit the 4 channels, so this set must not appear among the trimmed ones,
  // while the next, with 6, must.
  mine.aPermissionSetList.Append(Permission(1, 4));
  mine.aPermissionSetList.Append(Permission(1, 6));
  installed.aMediaInfoList.Append(mine);
  package.aSeparationInfoList.Append(Separation(1, 4));
  package.aMediaInfoList.Append(Medium("Canvas", true));
  package.aMediaInfoList.Append(Medium("Vinyl", true));

  MergeReport report;
  MergeInstalledMedia(installed, package, &report);

  // Two records for one package medium: each holds the visibility found just before its own
  // change, so the first says visible and the second hidden.
  ASSERT_EQ(report.visibilityKept.size(), 2u);
  EXPECT_EQ(report.visibilityKept[0].installedIndex, 0);
  EXPECT_EQ(report.visibilityKept[0].packageIndex, 1);
  EXPECT_TRUE(report.visibilityKept[0].packageVisible);
  EXPECT_EQ(report.visibilityKept[1].installedIndex, 2);
  EXPECT_FALSE(report.visibilityKept[1].packageVisible);  // the first match had already hidden it
  EXPECT_TRUE(report.visibilityKept[1].documentVisible);  // but the package's document shows it
  EXPECT_TRUE(report.visibilityKept[0].documentVisible);
  ASSERT_EQ(report.appended.size(), 2u);
  EXPECT_EQ(report.appended[0].installedIndex, 1);
  EXPECT_EQ(report.appended[0].mergedIndex, 2);
  EXPECT_EQ(report.appended[1].installedIndex, 3);
  EXPECT_EQ(report.appended[1].mergedIndex, 3);
  ASSERT_EQ(report.trimmed.size(), 1u);
  EXPECT_EQ(report.trimmed[0].mediumIndex, 3);
  EXPECT_EQ(report.trimmed[0].permissionSetIndex, 1);
  EXPECT_EQ(report.trimmed[0].before, 6);
  EXPECT_EQ(report.trimmed[0].after, 4);
}

}  // namespace
}  // namespace deviceseries
