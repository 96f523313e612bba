#include "deviceseries/MediaMerge.h"

#include <new>

namespace deviceseries {
namespace {

// Languages 0 to 9 identify a medium; the last three were added later and may differ between
// releases of the same medium.
constexpr size_t kComparedLanguages = 10;

}  // namespace

bool SameMediaName(const MediaInfo& a, const MediaInfo& b) {
  for (size_t language = 0; language < kComparedLanguages; ++language) {
    if (a.strMediaName[language] != b.strMediaName[language]) return false;
  }
  return true;
}

void CarryOverMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package) {
  const int32_t packageMedia = package.aMediaInfoList.GetSize();
  for (const MediaInfo& userMedium : installed.aMediaInfoList) {
    bool matched = false;
    for (int32_t i = 0; i < packageMedia && !matched; ++i) {
      MediaInfo& packageMedium = package.aMediaInfoList[i];
      if (SameMediaName(userMedium, packageMedium)) {
        // The package's definition wins for everything but the user's choice to show or hide it.
        packageMedium.bVisibleMedia = userMedium.bVisibleMedia;
        matched = true;
      }
    }
    if (!matched && package.aMediaInfoList.Append(userMedium) < 0) throw std::bad_alloc();
  }
}

void TrimCalibration(DeviceSeriesModel& package) {
  for (MediaInfo& medium : package.aMediaInfoList) {
    for (PermissionSet& permission : medium.aPermissionSetList) {
      const SeparationInfo* separation = nullptr;
      for (const SeparationInfo& candidate : package.aSeparationInfoList) {
        if (candidate.nSeparationIndex == permission.nSeparationIndex) {
          separation = &candidate;
          break;
        }
      }
      if (!separation) continue;
      const int32_t want = separation->anInputChannelInkIndexList.GetSize();
      RecordArray<CalibrationInfo>& calibration = permission.aCalibrationInfoList;
      for (int32_t index = calibration.GetSize() - 1; index >= want; --index) calibration.RemoveAt(index, 1);
    }
  }
}

void MergeInstalledMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package) {
  CarryOverMedia(installed, package);
  TrimCalibration(package);
}

}  // namespace deviceseries
