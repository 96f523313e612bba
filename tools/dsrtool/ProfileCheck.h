// Checks of the colour profiles that device descriptions name: a permission set's
// `strPrinterProfile` must be an ICC output profile that LittleCMS accepts, with one channel per
// input channel of the set's separation, that never asks for more total ink than the set's
// `nInkLimit`, leaves paper white unprinted and says it was made for Windows.
//
// Ink is counted in percent of one channel's solid, summed over all channels (a solid black over
// solid cyan is 200 %), the unit of `nInkLimit`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"

namespace dsrprofiles {

enum class Severity { Error, Warning };

enum class Problem {
  Missing,           // no file where the profile should be
  Unreadable,        // the file cannot be read, or is far too large for a profile
  NotOutputProfile,  // LittleCMS does not accept it as an ICC output profile
  ChannelCount,      // other than one channel per input channel of the separation
  InkLimit,          // some Lab colour takes more total ink than the ink limit
  PaperWhiteInk,     // paper white (L* 100, a* 0, b* 0) takes ink
  Platform,          // the header's primary platform is not Microsoft
  Unlocatable,       // the permission set's profile cannot be looked for (no folder, not a file name)
};

struct Finding {
  Severity severity;
  Problem problem;
  // One line naming the profile, what was expected and what was found.
  std::string message;
};

// Totals above a limit by less than this (percent) are 16-bit rounding, not a fault; paper white
// taking less than this in total counts as taking none (an eighth of one 8-bit step).
constexpr double kInkTolerance = 0.05;

// What MeasureProfile finds in a profile that LittleCMS accepts as an output profile.
struct ProfileMeasurement {
  int channels = 0;
  uint32_t platform = 0;         // the header's primary platform signature ('MSFT' is Microsoft)
  double largestTotalInk = 0.0;  // percent, the largest over the Lab grid and the checked intents
  double largestInkLab[3] = {};  // the Lab colour that takes it
  int largestInkIntent = 0;      // the rendering intent whose table gives it
  double paperWhiteInk = 0.0;    // percent, the largest over the checked intents
};

// Reads the profile at `path` and measures it: its channels, its platform, and the total ink of every
// colour of a Lab grid (L* 0 to 100 in steps of 2, a* and b* -128 to 127 in steps of 5) and of paper
// white, through each rendering intent that has a Lab-to-device table of its own. On a missing,
// unreadable or invalid profile it returns nothing and appends the finding that says why.
std::optional<ProfileMeasurement> MeasureProfile(const std::filesystem::path& path, std::vector<Finding>& findings);

// The findings on a measured profile: `expectedChannels` (none: not checked) and `inkLimit` (percent;
// 0 or less, as a permission set without one has, is not checked). Empty when all is well.
std::vector<Finding> JudgeProfile(const std::filesystem::path& path, const ProfileMeasurement& measurement,
                                  std::optional<int> expectedChannels, int inkLimit);

// MeasureProfile and JudgeProfile together: everything wrong with one profile, empty when nothing is.
std::vector<Finding> CheckProfile(const std::filesystem::path& path, std::optional<int> expectedChannels, int inkLimit);

// A finding on the profile of one permission set of a device description.
struct PermissionSetFinding {
  int32_t media;                  // position of the medium in aMediaInfoList, from 0
  int32_t permissionSet;          // position of the set in the medium's aPermissionSetList, from 0
  std::filesystem::path profile;  // where the profile was looked for; empty when it could not be
  Finding finding;
};

// Checks the profile of every permission set of `model` that names one (non-empty
// `strPrinterProfile`), where the RIP finds it: `profilesDir`/<ModelInfo strFolderName>/<InkConfigInfo
// strFolderName of the set's first ink configuration>/<strPrinterProfile>, once for each distinct
// model folder. The channels expected are the input channels of the set's separation (not checked
// when the separation does not exist); the limit is the set's `nInkLimit`. Each profile file is read
// and measured once. Findings come in media order, then permission set order.
std::vector<PermissionSetFinding> CheckDescriptionProfiles(const deviceseries::DeviceSeriesModel& model,
                                                           const std::filesystem::path& profilesDir);

}  // namespace dsrprofiles
