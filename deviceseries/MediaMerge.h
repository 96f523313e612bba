// Bringing the user's media from an installed device description into the package's document.
#pragma once

#include <cstdint>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"

namespace deviceseries {

// What a merge did, as it did it, for tools that tell people about an update. Indexes are positions
// in the media lists (installed, and the package's after the merge) and in a medium's permission sets.
struct MergeReport {
  // An installed medium the package lacked, appended to the package's media at `mergedIndex`.
  struct Appended {
    int32_t installedIndex;
    int32_t mergedIndex;
  };
  // A package medium that took an installed medium's visibility. `packageVisible` is what it had
  // just before (an earlier installed medium of the same name may have set it already);
  // `documentVisible` is what the package's document gives it.
  struct VisibilityKept {
    int32_t installedIndex;
    int32_t packageIndex;
    bool packageVisible;
    bool documentVisible;
  };
  // A permission set's calibration list shortened from `before` to `after` entries.
  struct Trimmed {
    int32_t mediumIndex;
    int32_t permissionSetIndex;
    int32_t before;
    int32_t after;
  };
  std::vector<Appended> appended;
  std::vector<VisibilityKept> visibilityKept;
  std::vector<Trimmed> trimmed;
};

// True when the two media names agree byte for byte in the first ten languages (English to
// Spanish); Russian, Turkish and Arabic are not compared.
bool SameMediaName(const MediaInfo& a, const MediaInfo& b);

// For each installed medium in order: the first of the package's own media with the same name
// takes its visibility (nothing else changes); a medium the package lacks is appended as a full
// copy. Appended media are never matched against later installed media. Each step is added to
// `report` when one is given.
void CarryOverMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package, MergeReport* report = nullptr);

// Shortens every permission set's calibration list, from the end, to the number of input channels
// of its separation in `package`. Shorter lists, and sets whose separation does not exist, stay.
// Each shortened list is added to `report` when one is given.
void TrimCalibration(DeviceSeriesModel& package, MergeReport* report = nullptr);

// The update of an installed description: CarryOverMedia, then TrimCalibration; the package's
// nSourceBytes grows by the installed model's, so a write of the result may be as large as both
// documents allow. What it does is added to `report` when one is given. Throws
// std::bad_alloc when storage runs out; `package` is then partly merged.
void MergeInstalledMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package, MergeReport* report = nullptr);

}  // namespace deviceseries
