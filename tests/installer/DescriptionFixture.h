// Small device description documents for the update's tests: a package's, a user's installed one
// with media of their own, and another package's that an earlier run may have left behind.
#pragma once

#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"

namespace installer::test {

// A medium named `names` (repeated over the thirteen languages) with one permission set of
// separation 1 holding `calibrationEntries` entries.
deviceseries::MediaInfo Medium(const std::vector<std::string>& names, bool visible, int32_t calibrationEntries);

// The text of a document saved from `model` with `version`.
std::string Document(deviceseries::DeviceSeriesModel& model, const std::string& version);

// A package with four input channels and two media, version 3.3.1.0.
std::string PackageDocument();

// The user's installed document (version 3.2.0.0, six input channels): it has hidden one of the
// package's media and added two of their own, one with six calibration entries.
std::string InstalledDocument();

// Another package's document, with twenty media of its own, none of them the user's.
std::string OtherPackageDocument();

}  // namespace installer::test
