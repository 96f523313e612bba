// Bringing the user's media from an installed device description into the package's document.
#pragma once

#include "deviceseries/DeviceSeriesModel.h"

namespace deviceseries {

// True when the two media names agree byte for byte in the first ten languages (English to
// Spanish); Russian, Turkish and Arabic are not compared.
bool SameMediaName(const MediaInfo& a, const MediaInfo& b);

// For each installed medium in order: the first of the package's own media with the same name
// takes its visibility (nothing else changes); a medium the package lacks is appended as a full
// copy. Appended media are never matched against later installed media.
void CarryOverMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package);

// Shortens every permission set's calibration list, from the end, to the number of input channels
// of its separation in `package`. Shorter lists, and sets whose separation does not exist, stay.
void TrimCalibration(DeviceSeriesModel& package);

// The update of an installed description: CarryOverMedia, then TrimCalibration; the package's
// nSourceBytes grows by the installed model's, so a write of the result may be as large as both
// documents allow. Throws
// std::bad_alloc when storage runs out; `package` is then partly merged.
void MergeInstalledMedia(const DeviceSeriesModel& installed, DeviceSeriesModel& package);

}  // namespace deviceseries
