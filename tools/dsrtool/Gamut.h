// The gamut of a colour output profile as dsrtool's datasheet draws it: the outline of the colours
// the profile reproduces in the a*/b* plane at a few lightnesses, computed with LittleCMS.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dsrprofiles {

// The lightnesses the datasheet draws the gamut at.
constexpr double kGamutLightness[] = {25.0, 50.0, 75.0};

struct GamutOutline {
  double lightness = 0.0;
  // (a*, b*) of the outline, one point per hue angle in steps of 10 degrees from 0.
  std::vector<std::pair<double, double>> points;
};

// The outlines at each of kGamutLightness of the output profile at `path`. A colour counts as
// reproduced when Lab -> device -> Lab (relative colorimetric) brings it back within Delta E 3; along
// each hue the outline is at the last chroma (in steps of 2, up to 150) before the first that is not.
// A missing, unreadable or non-output profile gives nothing and `why` says what is wrong.
std::optional<std::vector<GamutOutline>> GamutOutlines(const std::filesystem::path& path, std::string& why);

}  // namespace dsrprofiles
