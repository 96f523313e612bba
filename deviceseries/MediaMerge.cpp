#include "deviceseries/MediaMerge.h"

#include <algorithm>
#include <new>
#include <vector>

namespace deviceseries {
namespace {

// Languages 0 to 9 identify a medium; the last three were added later and may differ between
// releases of the same medium.
constexpr size_t kComparedLanguages = 10;

// Orders media by their compared names, language by language, byte for byte.
bool NameBefore(const MediaInfo& a, const MediaInfo& b) {
  for (size_t language = 0; language < kComparedLanguages; ++language) {
    const int order = a.strMediaName[language].compare(b.strMediaName[language]);
    if (order != 0) return order < 0;
  }
  return false;
}

}  // namespace

bool SameMediaName(const MediaInfo& a, const MediaInfo& b) {
  for (size_t language = 0; language < kComparedLanguages; ++language) {
    if (a.strMediaName[language] != b.strMediaName[language]) return false;
  }
  return true;
}

void CarryOverMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package, MergeReport* report) {
  // The package's own media (those present before any is appended), sorted by name; the stable sort
  // keeps equal names in list order, so a look-up finds the first of them, as a scan in list order
  // would. Positions, not pointers: appending moves the records.
  const int32_t packageMedia = package.aMediaInfoList.GetSize();
  std::vector<int32_t> byName(static_cast<size_t>(packageMedia));
  for (int32_t i = 0; i < packageMedia; ++i) byName[static_cast<size_t>(i)] = i;
  const RecordArray<MediaInfo>& media = package.aMediaInfoList;
  std::stable_sort(byName.begin(), byName.end(), [&media](int32_t a, int32_t b) { return NameBefore(media[a], media[b]); });
  // The visibility each of them has in the package's document, before installed media change it.
  std::vector<bool> documentVisible;
  if (report) {
    documentVisible.reserve(static_cast<size_t>(packageMedia));
    for (int32_t i = 0; i < packageMedia; ++i) documentVisible.push_back(media[i].bVisibleMedia);
  }

  for (int32_t installedIndex = 0; installedIndex < installed.aMediaInfoList.GetSize(); ++installedIndex) {
    const MediaInfo& userMedium = installed.aMediaInfoList[installedIndex];
    const auto found = std::lower_bound(byName.begin(), byName.end(), userMedium, [&package](int32_t position, const MediaInfo& key) {
      return NameBefore(package.aMediaInfoList[position], key);
    });
    if (found != byName.end() && SameMediaName(package.aMediaInfoList[*found], userMedium)) {
      // The package's definition wins for everything but the user's choice to show or hide it; of
      // several installed media with this name, the last one's choice stays.
      if (report) {
        report->visibilityKept.push_back(
            {installedIndex, *found, package.aMediaInfoList[*found].bVisibleMedia, documentVisible[static_cast<size_t>(*found)]});
      }
      package.aMediaInfoList[*found].bVisibleMedia = userMedium.bVisibleMedia;
    } else {
      const int32_t mergedIndex = package.aMediaInfoList.Append(userMedium);
      if (mergedIndex < 0) throw std::bad_alloc();
      if (report) report->appended.push_back({installedIndex, mergedIndex});
    }
  }
}

void TrimCalibration(DeviceSeriesModel& package, MergeReport* report) {
  const SeparationIndex separations(package.aSeparationInfoList);
  for (int32_t mediumIndex = 0; mediumIndex < package.aMediaInfoList.GetSize(); ++mediumIndex) {
    MediaInfo& medium = package.aMediaInfoList[mediumIndex];
    for (int32_t setIndex = 0; setIndex < medium.aPermissionSetList.GetSize(); ++setIndex) {
      PermissionSet& permission = medium.aPermissionSetList[setIndex];
      const SeparationInfo* separation = separations.Find(permission.nSeparationIndex);
      if (!separation) continue;
      const int32_t want = separation->anInputChannelInkIndexList.GetSize();
      RecordArray<CalibrationInfo>& calibration = permission.aCalibrationInfoList;
      if (report && calibration.GetSize() > want) report->trimmed.push_back({mediumIndex, setIndex, calibration.GetSize(), want});
      for (int32_t index = calibration.GetSize() - 1; index >= want; --index) calibration.RemoveAt(index, 1);
    }
  }
}

void MergeInstalledMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package, MergeReport* report) {
  // What the merged model may write grows with both documents it comes from.
  package.nSourceBytes += installed.nSourceBytes;
  CarryOverMedia(installed, package, report);
  TrimCalibration(package, report);
}

}  // namespace deviceseries
